#pragma once

#include "DeviceList.h"
#include "Flag.h"
#include "Guarded.h"
#include "ProductProfile.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class MessageBoxes;

/** The per-instance mailbox and settings record. Parts of the plug-in tell each
    other things by writing its fields: a request is a Flag that the polling side
    takes, a result a plain value, a list a DeviceList.

    Threads: the message thread (timers, dialogs), the workers and the audio
    thread (SetKnobValue through the legacy parameter setter) all use it at once.
    Flags and numbers are atomics, texts are Guarded and handed out as copies,
    lists refuse indexes outside 0 to 98. Kept alive by shared ownership for as
    long as any worker can still touch it. */
class GlobalData
{
public:
    static constexpr int knobSlots = 20;

    explicit GlobalData (std::shared_ptr<const ProductProfile> profileToUse);

    //==============================================================================
    /** Stores the device address and rebuilds ipOctets for display. */
    void SetIp (std::string newIp);
    std::string GetIp() const { return deviceIp.Get(); }

    /** Stores the serial; only the two older products rewrite the settings file here. */
    void SetSerial (std::string newSerial);
    std::string GetSerial() const { return serial.Get(); }

    /** Stores the serial read back from "GuiSettings.txt"; writes no file. */
    void RestoreSerial (std::string storedSerial) { serial.Set (std::move (storedSerial)); }

    /** These store the setting and rewrite "GuiSettings.txt". Message thread or workers. */
    void SetZeroPreset (bool shouldIgnoreZeroStates);
    void SetKnobResolution (float newResolution);
    void SetGuiSize (float newSize);

    /** Stores a new frame rate and its period and marks the settings as dirty;
        writes no file. A rate of 0 or less has no period and is ignored. */
    void SetFps (int newFps);

    /** Rewrites "GuiSettings.txt" when the frame rate changed since the last
        call, and tells whether it did. */
    bool SaveGuiSettingsIfChanged();

    /** Builds the six settings lines from the current fields and hands them to the
        settings writer (nothing is written before one is set). */
    void WriteGuiSettings();

    /** Who writes "GuiSettings.txt": the instance's settings files, which the owner of both
        connects here, so that this record needs to know nothing of files. Any thread. */
    using GuiSettingsWriter = std::function<void (const std::string& text)>;
    void SetGuiSettingsWriter (GuiSettingsWriter writer) { guiSettingsWriter.Set (std::move (writer)); }

    /** The six settings lines as "GuiSettings.txt" holds them. */
    std::string GuiSettingsText() const;

    void SetDeviceFinderDone();

    /** Makes the address the instance's device, the way every change of device the person
        chooses does: stored here, and the processor's tick asked to take it over (it gives it
        to TCPIP and reads the serial and the report port; a device that told its serial
        counts as connected and is kept, its serial written to "GuiSettings.txt"). Any
        thread. */
    void TakeOverDevice (std::string address);

    /** The result of a device-choice dialog (or connect dialog) with a device chosen: the
        device is taken over as by TakeOverDevice, a waiting hand-out learns the choice, and
        once the device has been asked who it is the search that asked for the choice is
        over. Any thread. */
    void ChooseDevice (std::string address);

    /** The result of every other way a device choice ends (Cancel, Escape, closed, destroyed,
        nothing to choose): no device chosen, not connected, the search over. Any thread. */
    void CancelChoice();

    /** Tells the instance's workers to end: logs "Please quit right now!" and raises
        pleaseExit, after a BeginUnlessExiting under way. Any thread. */
    void SetPleaseExit();

    /** Runs begin, which notes the start of new network work (quickly: no network itself),
        unless the instance has been told to end; false, and begin not run, when it has. Work
        begun is so always noted before the shut-down note, and none begins after it. Any
        thread. */
    bool BeginUnlessExiting (const std::function<void()>& begin);
    void RequestPresetSave (juce::String path);
    void RequestPresetLoad (std::string path);
    void SetConnected();
    void SetBrightness (float newBrightness);

    /** Stores a knob value with its changed flag; indexes outside the knob slots
        are refused. Lock-free, so the audio thread may call it. */
    void SetKnobValue (int index, float value);
    void SetSwitchState (int entry, int value);
    void SetAutoGain (bool shouldBeOn);

    std::shared_ptr<const ProductProfile> GetProfile() const { return profile; }

    /** This instance's message boxes and questions; the editor closes them when it goes, the
        processor shuts them when the instance goes. Message thread only. */
    const std::shared_ptr<MessageBoxes> messageBoxes;

    //==============================================================================
    // Requests between the parts.
    Guarded<juce::String> presetSavePath;
    Flag savePresetRequest;
    Flag presetWritten;
    Guarded<std::string> presetLoadPath;
    Flag loadPresetRequest;
    Flag sendAllKnobsRequest;
    Flag newIpRequest;
    Flag repaintRequest;
    Flag resizeRequest;
    std::atomic<int> displayState { 1 };
    /** The editor's device-choice dialogs that a search or a hand-out asks for, by their
        entry in dialogRequests. */
    enum class DialogRequest
    {
        whereIsMyDevice = 0, // a serial is stored, several devices, none of them it
        whereIsMyFriend = 1, // one device of this product with another serial
        chooseDevice = 2,    // several devices and none taken, or several free ones offered
        allOccupied = 3      // every device offered is used by another instance
    };
    std::array<Flag, 4> dialogRequests;
    Flag& Request (DialogRequest dialog) { return dialogRequests[(size_t) dialog]; }
    Guarded<std::string> friendIp; // the device the where-is-my-friend question is about, fixed by the search that asks it
    Flag choicePending;
    Guarded<std::string> chosenIp; // the last choice's address; empty when it was not OK
    Flag choiceTakeOver;           // the device being taken over was chosen in a dialog
    Flag deviceTakenOver;          // a new device was taken over: the processor forgets the previous one's reports
    Flag deactivateChanged;
    Flag connectionChanged;
    Flag requestOffers;

    // Device identity and connection.
    std::array<Guarded<std::string>, 4> ipOctets;
    std::atomic<int> reportPort { 0 };
    Flag connected;
    std::atomic<int> deviceMixValue { 10 };
    Flag deviceMixValueChanged;
    std::atomic<int> savedMixValue { 10 };

    // GUI settings, mirrored in "GuiSettings.txt".
    std::atomic<float> guiSize { 0.1f };
    std::atomic<float> knobResolution { 0.001f };
    Flag knobResolutionChanged;
    std::atomic<int> fps { 30 };
    std::atomic<int> framePeriodMs { 33 };
    Flag guiSettingsDirty;
    std::atomic<bool> zeroPreset { true };
    std::atomic<bool> monoMode { false };

    // Knob values and front-panel state.
    std::array<std::atomic<float>, knobSlots> knobValue {};
    std::array<Flag, knobSlots> knobValueChanged;
    std::array<std::atomic<bool>, knobSlots> knobChangedOnDevice {};
    std::array<std::atomic<int>, 4> switchState {};
    std::array<Flag, 4> switchChanged;
    std::atomic<bool> autoGain { false };
    Flag autoGainChanged;
    std::atomic<bool> deactivate { false };
    std::atomic<float> brightness { 0.0f };
    std::atomic<float> brightnessMax { 0.0f };
    std::atomic<float> brightnessMin { 0.0f };
    Flag brightnessChanged;
    std::atomic<juce::int64> lastKnobSendTimeMs; // UTC, milliseconds since 1970

    // Device search, instance coordination and shut-down.
    std::atomic<bool> isMaster { false };
    std::atomic<int> instanceId { 0 };
    std::atomic<int> registeredCount { 0 };
    std::atomic<int> instanceNumber { 0 };
    std::atomic<int> deviceSearchRunning { 0 };
    std::atomic<bool> deviceFinderPending { true };
    Flag deviceCheckerStarted;
    std::atomic<bool> deviceCheckDone { true };
    std::atomic<int> deviceChecksCompleted { 0 }; // runs of the device check that ended with complete lists
    std::atomic<bool> broadcastRunning { false };
    std::atomic<bool> pleaseExit { false };

    // Device lists; the counts say how many entries from index 1 on are current.
    DeviceList foundIps;
    std::atomic<int> foundCount { 0 };
    DeviceList freeIps;
    std::atomic<int> freeCount { 0 };
    DeviceList instanceIps;
    DeviceList broadcastIps;
    std::atomic<int> broadcastCount { 0 };
    DeviceList deviceNames;
    std::atomic<int> deviceNameCount { 0 };
    DeviceList choiceNames;
    DeviceList choiceDeviceNames;
    DeviceList offerIps;
    DeviceList offerNames;

private:
    std::shared_ptr<const ProductProfile> profile;
    Guarded<GuiSettingsWriter> guiSettingsWriter;
    std::mutex exitLock; // orders the shut-down note and the notes of work begun
    Guarded<std::string> deviceIp;
    Guarded<std::string> serial;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalData)
};
