#pragma once

#include "GlobalData.h"
#include "ProductProfile.h"
#include "SafeAndLoad.h"
#include "TCPIP.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

class Broadcast;
class MasterDeviceChecker;
class PluginCommunication;
class Knob;
class MyImageButton;
class RoundMeter;
class KWDWaveMeter;
class KlangwolkendeckeEditor;

/** The plug-in instance: passes audio through untouched and is the owner and
    the clock of everything else. Its 5 ms timer carries out the requests that
    other parts leave in GlobalData.

    Threads: construction, destruction, the timer, the host state calls and the
    editor run on the message thread; the legacy parameter calls may come from
    the audio thread and touch only atomics. */
class KlangwolkendeckeProcessor : public juce::AudioProcessor,
                                  private juce::Timer
{
public:
    static constexpr int knobTotal = 9;
    static constexpr int legacyParameterCount = 7;

    KlangwolkendeckeProcessor();
    ~KlangwolkendeckeProcessor() override;

    /** Creates the nine knob sliders and the six host parameters unless they
        exist. Message thread. */
    void CreateKnobsAndParameters();

    /** One run of the 5 ms timer. Message thread. */
    void Tick();

    enum PresetResult { presetSaved = 1, presetQuestionAsked = 0, presetNotWritten = -1 };

    /** Writes the current knob values to GlobalData's preset save path, or asks
        first when the file exists; raises GlobalData::presetWritten unless the
        file could not be written (then logged, presetNotWritten). Message thread. */
    int SafeCustomPreset();

    /** Shows the replace question; tests answer it themselves. Takes ownership
        of the callback. Empty: the framework's OK/Cancel box. */
    std::function<void (std::unique_ptr<juce::ModalComponentManager::Callback>)> askToReplace;

    /** Applies the knob values of a preset file; a damaged file changes nothing
        it should not. Message thread. */
    void LoadCustomPreset (const std::string& path);

    /** Moves a knob slider (which keeps the value within 0 to 1 on its grid) and
        the copy the audio thread reads. Message thread. */
    void SetKnobSlider (int index, double value, juce::NotificationType notification);

    /** The editor tells its processor that it is going away. Message thread. */
    void EditorClosed();

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    juce::String getParameterName (int index, int maximumStringLength) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    juce::String getParameterText (int index, int maximumStringLength) override;
    void setParameter (int index, float newValue) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    bool silenceInProducesSilenceOut() const override;

    //==============================================================================
    GlobalData& GetGlobalData() noexcept { return *globalData; }
    TCPIP& GetTcpip() noexcept { return *tcpip; }
    Broadcast& GetBroadcast() noexcept { return *broadcast; }
    const ProductProfile& GetProfile() const noexcept { return *profile; }
    Knob* GetKnob (int index) const noexcept;
    MyImageButton& GetLampButton() noexcept { return *lampButton; }
    MyImageButton& GetPowerButton() noexcept { return *powerButton; }
    RoundMeter& GetRoundMeter() noexcept { return *roundMeter; }
    KWDWaveMeter& GetWaveMeter() noexcept { return *waveMeter; }
    juce::AudioParameterFloat* GetParameter (int index) const noexcept { return parameters[(size_t) index]; }

    /** This instance's end of the exchange with the other instances in the host. Message thread. */
    PluginCommunication& GetCommunication() noexcept { return *communication; }
    /** The master's device check, once started; null before and on other instances. */
    MasterDeviceChecker* GetDeviceChecker() const noexcept { return deviceChecker.get(); }

    /** Body of the device-search worker: one DeviceFinder search with the instance's objects,
        which the worker holds itself. Worker thread. */
    static void DeviceSearchThread (std::shared_ptr<const ProductProfile> profileToUse,
                                    std::shared_ptr<TCPIP> tcpipToUse,
                                    std::shared_ptr<Broadcast> broadcastToUse,
                                    std::shared_ptr<GlobalData> globalDataToUse);

    /** How long the destructor waits for a running device search or check before it lets
        them finish on their own (they hold what they use). */
    static constexpr int searchStopTimeoutMs = 5000;

    bool IsEditorOpen() const noexcept { return editorOpen; }
    bool IsRestorePending() const noexcept { return restorePending; }
    bool AreKnobsCreated() const noexcept { return knobsCreated; }

private:
    //==============================================================================
    void timerCallback() override { Tick(); }

    /** Applies the knob elements (and, for presets, the AutoGain element) of a
        host state or preset; returns false when a value was out of range.
        Message thread. */
    bool ApplyKnobElements (const juce::XmlElement& root, bool takeAutoGain);
    std::unique_ptr<juce::XmlElement> KnobValuesAsXml() const;
    bool WritePresetFile (const juce::File& file);
    bool IsZeroState (const juce::XmlElement& root) const;
    void MirrorKnobValue (int index);

    struct ReplaceQuestion;

    // Instance registration, device search and device check (DeviceSearch.cpp).
    void RegisterInstance();
    void StartAutomaticDeviceSearch();
    void StartDeviceCheck();
    void StopDeviceSearchAndCheck();

    // Declared in dependency order: the objects later ones refer to come first.
    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<SafeAndLoad> settings;
    std::shared_ptr<TCPIP> tcpip;
    std::shared_ptr<Broadcast> broadcast;
    std::unique_ptr<PluginCommunication> communication;
    std::unique_ptr<MasterDeviceChecker> deviceChecker;

    std::unique_ptr<MyImageButton> lampButton;
    std::unique_ptr<MyImageButton> powerButton;
    std::unique_ptr<RoundMeter> roundMeter;
    std::unique_ptr<KWDWaveMeter> waveMeter;
    std::array<std::unique_ptr<Knob>, knobTotal> knobs;
    std::array<juce::AudioParameterFloat*, 6> parameters {};

    // The knob slider values for the audio thread, which must not read components.
    std::array<std::atomic<float>, knobTotal> knobValueMirror {};

    std::atomic<bool> knobsCreated { false };
    std::atomic<bool> restorePending { false };
    std::atomic<bool> meterPollRunning { false };
    std::atomic<bool> tickRunning { false };
    std::atomic<int> emptyPollCount { 0 };
    bool editorOpen = false;
    bool searchStarted = false;
    KlangwolkendeckeEditor* editor = nullptr;

    // Lets a pending replace question find out whether its processor still exists.
    std::shared_ptr<KlangwolkendeckeProcessor*> aliveToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlangwolkendeckeProcessor)
};
