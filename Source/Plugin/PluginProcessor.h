#pragma once

#include "Core/GlobalData.h"
#include "Core/ProcessClock.h"
#include "Core/ProductProfile.h"
#include "Core/SafeAndLoad.h"
#include "Network/DeviceConnection.h"
#include "Network/DeviceQuery.h"
#include "Network/DeviceReportParser.h"
#include "Network/TCPIP.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Broadcast;
class MasterDeviceChecker;
class PluginCommunication;
class Knob;
class MyImageButton;
class RoundMeter;
class KWDWaveMeter;
class KlangwolkendeckeEditor;
class SecondaryWindows;
class EditorImages;
class EditorWorkers;

/** The plug-in instance: passes audio through untouched and is the owner and
    the clock of everything else. Its 5 ms tick (run, like every instance's, by
    the process's one ProcessClock) carries out the requests that other parts
    leave in GlobalData.

    Threads: construction, destruction, the tick and the editor run on the
    message thread; the host state and legacy parameter calls may come from any
    thread (hosts call them from their audio or worker threads, some holding
    their own locks) and touch only atomics, never waiting for the message
    thread. Every device request runs on the instance's DeviceConnection worker:
    the tick posts jobs that hold shares of what they use (DeviceLink, TCPIP,
    GlobalData), never the processor, and touch no component; the tick applies
    what they leave in the DeviceLink. */
class KlangwolkendeckeProcessor : public juce::AudioProcessor,
                                  private ProcessClock::Member
{
public:
    static constexpr int knobTotal = 9;
    static constexpr int legacyParameterCount = 7;
    static constexpr int tickMs = 5;

    /** How long the last instance waits for the update checks it ended to let go. */
    static constexpr int updateStopTimeoutMs = 2000;

    /** The knob rows of a device report, indexed by device knob id: value,
        maximum, minimum, (unused), moved on the device. Rows 10 to 14 stay 0. */
    static constexpr int reportRowCount = DeviceReportParser::rowCount;
    using ReportRows = DeviceReportParser::Rows;

    KlangwolkendeckeProcessor();
    ~KlangwolkendeckeProcessor() override;

    /** Creates the six host parameters unless they exist; the knob values live
        in their mirror until the sliders exist. Message thread. */
    void CreateKnobsAndParameters();

    /** Creates the nine knob sliders, at the knob values, unless they exist. The
        first editor does (a slider needs JUCE's Desktop, which only an editor
        should make). Message thread. */
    void CreateKnobSliders();

    /** A knob's value, 0 to 1: the slider's, or its mirror before the sliders
        exist. Message thread. */
    float KnobValue (int index) const;

    /** One run of the 5 ms tick. Message thread. */
    void Tick();

    enum PresetResult
    {
        presetSaved = 1,
        presetQuestionAsked = 0,
        presetNotWritten = -1
    };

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

    /** Moves a knob slider (which keeps the value within 0 to 1, as it is) and
        the copy the audio thread reads. Message thread. */
    void SetKnobSlider (int index, double value, juce::NotificationType notification);

    /** Moves the knob sliders to what hosts set or restored since the last
        call, and shows a restored power-switch state. The tick calls it; host
        calls that arrive on the message thread call it at once. Message thread. */
    void ApplyHostValues();

    /** The editor tells its processor that it is going away. Message thread. */
    void EditorClosed();

    //==============================================================================
    // The device connection (ProcessorTimer.cpp).

    /** Asks the device ("/info") for the port of its report stream; 0 when the
        request fails or the answer holds none (a port still to be asked for).
        Failures are logged. Any thread but the message thread (the tick posts
        it to the device connection); blocks for the request. */
    int GetDevicePort();

    /** Asks the device ("/dinfo") for its serial number (10 characters);
        "Error" when the request fails or the answer is too short (logged).
        Any thread but the message thread; blocks for the request. */
    std::string GetSerialFromDevice();

    //==============================================================================
    // Knob synchronisation with the device (KnobSync.cpp). Message thread, inside
    // the tick.

    /** Copies the knob slider values into the snapshot the synchronisation sends. */
    void SnapshotKnobValues();

    /** One synchronisation: knobs turned on the device move the sliders and the
        host parameters; changed knobs, host automation (editor closed) and lamp
        clicks go to the device in one "/knob?" request, at most one per 100 ms
        (changes held back stay pending); the brightness follows the device.
        1; 0 while the device's knob ranges are still awaited (the next tick looks
        again, up to 11 x 100 ms, then "/info" is asked); -5 when "/info" gave no
        answer either. */
    int SyncKnobsWithDevice();

    /** Sends the whole knob state after a host state was restored; while the
        device's knob ranges are awaited, or when it gives none, the restore stays
        pending. Posts the request. */
    void SendInitialKnobState();

    /** Moves the knobs and the host parameters to the device's knob values (rows
        without a range are left alone); the host is told in every format. */
    void AdoptDeviceKnobValues();

    /** Sends all six knobs scaled to 255, whatever the device ranges and the
        throttle (switching the plug-in on again). Posts the request. */
    void SendAllKnobs();

    //==============================================================================
    // Device report and connection watch (DeviceReport.cpp).

    /** Reads a device report (or an "/info" answer): stores the knob rows, feeds
        the meters (through the tick) and marks the report as received. Never
        fails: unreadable numbers read as 0. Any thread. */
    void ParseDeviceReport (std::string report);

    /** One report poll on the device connection, waited for: takes the reports
        that arrived (waiting 50 ms for the first) and parses them; after every
        eleventh empty poll probes the device and, when it does not answer, counts
        the instance as disconnected. Not on the message thread (the tick posts
        its polls instead); a probe blocks up to 5 s. */
    void PollDeviceReport();

    /** The knob rows of the last report, and whether a report was parsed since
        the device address was last taken over (and, when the device's values were
        to be adopted, the tick has adopted them). Any thread. */
    ReportRows GetReportRows() const;
    bool IsReportReceived() const noexcept;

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

    /** The windows this instance opened beside its editor; closed when the instance goes.
        Message thread. */
    std::shared_ptr<SecondaryWindows> GetSecondaryWindows() const noexcept { return secondaryWindows; }
    /** Knob slider index (0 to 8), made first when no editor has made them yet; null
        for another index. Message thread. */
    Knob* GetKnob (int index);
    MyImageButton& GetLampButton() noexcept { return *lampButton; }
    MyImageButton& GetPowerButton() noexcept { return *powerButton; }
    RoundMeter& GetRoundMeter() noexcept { return *roundMeter; }
    KWDWaveMeter& GetWaveMeter() noexcept { return *waveMeter; }
    juce::AudioParameterFloat* GetParameter (int index) const noexcept { return parameters[(size_t) index]; }

    /** Shares of what the editor's workers use, so that they may outlive the editor. */
    std::shared_ptr<GlobalData> ShareGlobalData() const noexcept { return globalData; }
    std::shared_ptr<TCPIP> ShareTcpip() const noexcept { return tcpip; }
    std::shared_ptr<Broadcast> ShareBroadcast() const noexcept { return broadcast; }
    std::shared_ptr<const ProductProfile> ShareProfile() const noexcept { return profile; }
    std::shared_ptr<EditorImages> ShareEditorImages() const noexcept { return editorImages; }

    /** This instance's end of the exchange with the other instances in the host. Message thread. */
    PluginCommunication& GetCommunication() noexcept { return *communication; }
    /** The master's device check, once started; null before and on other instances. */
    MasterDeviceChecker* GetDeviceChecker() const noexcept { return deviceChecker.get(); }

    /** Body of the device-search worker: one DeviceFinder search with the instance's objects,
        which the worker holds itself; a typed address is tried first in place of the saved
        one. Worker thread. */
    static void DeviceSearchThread (std::shared_ptr<const ProductProfile> profileToUse,
                                    std::shared_ptr<TCPIP> tcpipToUse,
                                    std::shared_ptr<Broadcast> broadcastToUse,
                                    std::shared_ptr<GlobalData> globalDataToUse,
                                    std::string typedAddress = {});

    bool IsEditorOpen() const noexcept;
    bool IsRestorePending() const noexcept { return restorePending; }
    bool AreKnobsCreated() const noexcept { return knobsCreated; }

private:
    // The report rows' fuzz target hands reports to the device link as a report poll
    // does, then runs the synchronisation steps of the tick.
    friend struct ReportRowsProbe;

    //==============================================================================
    void ClockTick() override { Tick(); }
    void WaitForEditorImageLoaders();

    /** Applies the knob elements (and, for presets, the AutoGain element) of a
        host state or preset; returns false when a value was out of range.
        Message thread. */
    bool ApplyKnobElements (const juce::XmlElement& root, bool takeAutoGain);
    std::unique_ptr<juce::XmlElement> KnobValuesAsXml() const;
    bool WritePresetFile (const juce::File& file);
    bool IsZeroState (const juce::XmlElement& root) const;
    void MirrorKnobValue (int index);
    void QueueKnobMove (int index, float value, bool notifyListeners);

    struct ReplaceQuestion;

    //==============================================================================
    // Tick steps (ProcessorTimer.cpp).
    void RunTickSteps();
    void TakeNewDeviceAddress();
    void ForgetPreviousDevice();
    void SynchroniseWithDevice();
    void EnsureReportPort();
    void StartMeterPoll();
    /** Posts one report poll; finished runs once it is over (after the probe, when one
        follows). */
    void PostReportPoll (std::function<void()> finished);
    DeviceQuery::LogSource QueryLog() const;

    /** Hands the levels that reports brought to the meters. Message thread. */
    void FeedMeters();

    //==============================================================================
    // Knob synchronisation steps (KnobSync.cpp).
    enum class Ranges
    {
        awaited,
        known,
        missing
    };
    Ranges CheckKnobRanges();
    std::string BuildKnobPath (const std::vector<int>& entries, const ReportRows& rows);
    void SendHeldEntries (const ReportRows& rows, const std::array<bool, knobTotal>& movedOnDevice);
    void MoveKnobTellingHost (int index, float value);
    void TellHostHeldKnobMoves();
    void StoreDeviceMixValue (const ReportRows& rows);
    void SendKnobRequest (const std::string& path);

    //==============================================================================
    /** Levels of one report on their way from the parser to the meters. */
    struct MeterLevels
    {
        float level1 = 0.0f;
        float level2 = 0.0f;
        bool toRoundMeter = false; // the wave meter takes every report that gets this far
    };

    /** What the device connection's jobs share with the processor: the knob rows
        of the last report, whether a report came since the address was taken
        over, the levels on their way to the meters, and the flags of the jobs in
        flight. Held by shared ownership, so a job that outlives the processor
        touches nothing that is gone; it holds no component: the levels wait in
        meterFeed until the tick hands them to the meters. Any thread. */
    struct DeviceLink
    {
        DeviceLink (std::shared_ptr<GlobalData> globalDataToUse, std::shared_ptr<TCPIP> clientToUse);

        /** Stores a parsed report unless it belongs to an earlier address;
            false when it was dropped. */
        bool Apply (const DeviceReportParser::Report& report, unsigned addressGeneration);

        /** Stores what one report poll brought and counts it when it brought nothing;
            true when the device is to be probed (after every eleventh empty poll).
            Report reader thread. */
        bool TakeReports (const std::vector<std::string>& reports, unsigned addressGeneration);

        /** Probes the device: one that does not answer counts as gone (its report is
            forgotten, an editor on the main page shows the device-not-found page); the
            empty polls are counted from 0 again. Blocks up to 5 s. Worker thread. */
        void WatchConnection();

        /** A new device address: the old rows are emptied, its report forgotten,
            and what polls started before bring is dropped. Returns the new
            address generation. Message thread. */
        unsigned BeginNewAddress();

        ReportRows GetRows() const;
        std::vector<MeterLevels> TakeMeterLevels();

        const std::shared_ptr<GlobalData> globalData;
        const std::shared_ptr<TCPIP> tcpip;

        std::atomic<unsigned> generation { 0 };
        std::atomic<bool> reportReceived { false };
        std::atomic<bool> meterPollRunning { false };
        std::atomic<bool> portQueryRunning { false };
        std::atomic<int> knobRequestsWaiting { 0 }; // posted, not yet begun
        std::atomic<int> emptyPollCount { 0 };
        std::atomic<bool> editorOpen { false };

        /** The "/info" answer the knob-range wait asked for at its deadline. */
        enum RangeAnswer
        {
            notAsked,
            asked,
            empty,
            parsed
        };
        std::atomic<int> rangeAnswer { notAsked };

    private:
        void Feed (MeterLevels levels);

        mutable std::mutex reportLock; // the rows and the generation they belong to
        ReportRows rows {};

        std::mutex feedLock;
        std::vector<MeterLevels> meterFeed;
    };

    //==============================================================================
    // Instance registration, device search and device check (DeviceSearch.cpp).
    void RegisterInstance();
    void StartAutomaticDeviceSearch();
    /** Creates and starts the master's device check once; true when this call did. */
    bool StartDeviceCheck();
    void StopDeviceSearchAndCheck();

    // Declared in dependency order: the objects later ones refer to come first.
    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<SafeAndLoad> settings;
    std::shared_ptr<TCPIP> tcpip;
    std::shared_ptr<SecondaryWindows> secondaryWindows;
    std::shared_ptr<Broadcast> broadcast;
    std::shared_ptr<DeviceLink> link;
    DeviceConnection connection;
    juce::SharedResourcePointer<ProcessClock> processClock;
    std::unique_ptr<PluginCommunication> communication;
    std::unique_ptr<MasterDeviceChecker> deviceChecker;

    std::unique_ptr<MyImageButton> lampButton;
    std::unique_ptr<MyImageButton> powerButton;
    std::unique_ptr<RoundMeter> roundMeter;
    std::unique_ptr<KWDWaveMeter> waveMeter;
    std::array<std::unique_ptr<Knob>, knobTotal> knobs;

    // The editor's pictures, decoded once per process; held here so that a reopened
    // editor finds them decoded.
    std::shared_ptr<EditorImages> editorImages;

    // The workers of this processor's editors, which may outlive their editor: the
    // processor's end waits (bounded) for their image loaders, which decode pictures.
    std::vector<std::weak_ptr<EditorWorkers>> editorWorkers;
    std::array<juce::AudioParameterFloat*, 6> parameters {};

    // The knob slider values for the host calls, which must not read components.
    // A value a host sets or restores is written here at once, as the slider will
    // hold it, and waits in hostKnobValue for the message thread to move the slider
    // (hostKnobMove: 0, or moveKnob with notifyKnobListeners when the move is to
    // tell the slider's listeners).
    std::array<std::atomic<float>, knobTotal> knobValueMirror {};
    std::array<std::atomic<float>, knobTotal> hostKnobValue {};
    std::array<std::atomic<int>, knobTotal> hostKnobMove {};
    Flag powerSwitchRestored;

    // Raised by the host's first prepareToPlay or createEditor, on the host's thread: a
    // host still setting the instance up (a VST2 host fills in what its callback needs
    // after the plug-in's entry point has returned) must not be called back meanwhile.
    // Knob moves the host is to hear of wait in hostMoveHeld (message thread only).
    std::atomic<bool> hostSetUp { false };
    std::array<bool, 6> hostMoveHeld {}; // by parameter

    std::atomic<bool> knobsCreated { false };
    std::atomic<bool> restorePending { false };
    std::atomic<bool> tickRunning { false };
    bool searchStarted = false;
    KlangwolkendeckeEditor* editor = nullptr;

    // The knob synchronisation's own state; message thread only. Entries 0 to 5
    // are the knobs, 8 the lamp; pendingEntries marks what still has to be sent.
    std::array<float, 20> currentValues {};
    std::array<float, 20> lastSentValues {};
    std::array<bool, knobTotal> pendingEntries {};
    float lastLampValue = 0.0f;

    // The device connection's state as the tick sees it; message thread only.
    std::atomic<bool> awaitingFirstReport { false }; // a poll was posted to bring the device's first report
    std::optional<juce::int64> rangeDeadlineMs;      // when the knob-range wait asks "/info"

    // Lets a pending replace question find out whether its processor still exists.
    std::shared_ptr<KlangwolkendeckeProcessor*> aliveToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlangwolkendeckeProcessor)
};
