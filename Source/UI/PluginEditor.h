#pragma once

#include "UI/EditorWorkers.h"
#include "UI/Knob.h"
#include "UI/PresetMain.h"
#include "UI/Rahmen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Broadcast;
class ClippingLed;
class DeviceDialogs;
class GlobalData;
class KlangwolkendeckeProcessor;
class ManuelOverWriteBtn;
class MyImageButton;
class TCPIP;
struct ProductProfile;

/** The plug-in window. It shows one page at a time, selected by its DisplayState: loading
    (logo animation), searching, the main page (front plate, knobs, lamp, power switch,
    round meter, override markers, clip LED), device not found (address entry), the preset
    page and the firmware notice. It borrows the processor's knobs, buttons and meters and
    deletes none of them.

    Its timer carries out what other parts ask for through GlobalData and takes the results
    of its workers (EditorWorkers); the workers never touch a component, and the destructor
    never waits for them.

    Message thread only (construction, destruction, layout, paint, timer, listeners). */
class KlangwolkendeckeEditor : public juce::AudioProcessorEditor,
                               private juce::Timer,
                               private juce::Slider::Listener,
                               private juce::Button::Listener
{
public:
    /** The pages. */
    enum DisplayState
    {
        noPage = 1,
        searchingPage = 2,
        mainPage = 4,
        deviceNotFoundPage = 5,
        presetPage = 30,
        firmwarePage = 40
    };

    static constexpr int startPeriodMs = 20;
    static constexpr int baseWidth = 800;
    static constexpr int baseHeight = 145;
    static constexpr int firmwareNoticeMs = 3000;

    explicit KlangwolkendeckeEditor (KlangwolkendeckeProcessor& processorToControl);
    ~KlangwolkendeckeEditor() override;

    //==============================================================================
    /** Goes to a page: stores it here and in GlobalData::displayState and lays the page out
        at the next tick; for the main page also raises GlobalData::repaintRequest. */
    void SetDisplayState (int newState);
    int GetDisplayState() const noexcept { return displayState; }

    /** The timer's period now. */
    int GetTimerPeriodMs() const noexcept { return getTimerInterval(); }

    /** True until the image loader's pictures have been handed to the components. */
    bool IsLoading() const noexcept { return loading; }

    /** The "Presets" button shown, "Home" hidden. */
    void ShowMainPage();

    /** The preset page with "Home" over it; everything of the main page hidden. */
    void ShowPresetPage();

    /** One tick of the timer: worker results, dialog results and requests, the page's
        steps, then the page layout. Tests call it by hand. */
    void Tick();

    /** Steps of the tick, each also usable on its own. */
    void ShowRequestedDialogs();
    void UpdateTimerInterval();
    void RepaintIfRequested();
    void ResizeIfRequested();
    void UpdateKnobResolution();

    /** Lays out the children of the current page (the visibility table of the pages);
        the tick runs it last. */
    void ApplyPage();

    //==============================================================================
    GlobalData& GetGlobalData() noexcept { return globalData; }
    const ProductProfile& GetProductProfile() const noexcept { return profile; }
    Broadcast& GetBroadcast() noexcept;
    TCPIP& GetTcpip() noexcept;
    KlangwolkendeckeProcessor& GetProcessor() noexcept { return owner; }

    // The children, for the dialogs and for tests.
    juce::TextButton& GetOkButton (int index) noexcept { return okButtons[(size_t) index]; }
    juce::TextEditor& GetIpField (int index) noexcept { return ipFields[(size_t) index]; }
    juce::TextButton& GetPresetsButton() noexcept { return presetsButton; }
    juce::TextButton& GetHomeButton() noexcept { return homeButton; }
    juce::Label& GetMacLabel (int index) noexcept { return macLabels[(size_t) index]; }
    juce::Label& GetStatusLabel (int index) noexcept { return statusLabels[(size_t) index]; }
    juce::Label& GetDeviceNumberLabel() noexcept { return deviceNumberLabel; }
    juce::Label& GetFirmwareLabel() noexcept { return firmwareLabel; }
    Knob& GetLogoKnob() noexcept { return logoKnob; }
    ManuelOverWriteBtn& GetMarker (int index) noexcept { return *markers[(size_t) index]; }
    ClippingLed& GetClipLed() noexcept { return *clipLed; }
    Rahmen& GetFrontPlate() noexcept { return frontPlate; }
    Rahmen& GetFrontPlateGrey() noexcept { return frontPlateGrey; }
    Rahmen& GetFrame() noexcept { return frame; }
    juce::Component& GetPresetPage() noexcept { return *presetPageComponent; }
    std::weak_ptr<EditorWorkers> ShareWorkers() const noexcept { return workers; }

    /** A base coordinate at the current GUI size: the integer part of n + n·s. */
    int Scaled (int n) const noexcept;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The listener of "OK", "Presets" and "Home"; public so that a click can be handled
        at once (the framework's own click arrives as a message). */
    void buttonClicked (juce::Button* button) override;

private:
    //==============================================================================
    void timerCallback() override { Tick(); }
    void sliderValueChanged (juce::Slider* slider) override;

    // Tick steps (EditorTimer.cpp).
    void TakeWorkerResults();
    /** The workers' results taken as soon as the loader hands pictures over, and the page
        they end the loading page for shown without waiting for the next tick. */
    void TakeLoadedPictures();
    void ApplyPictures (const EditorWorkers::Pictures& pictures);
    void FinishLoading();
    void ApplyFirmwareResult (int result);
    void FollowSharedState();
    bool UpdateEnabledState();
    void StartFirmwareCheckWhenConnected();
    void TurnLogo();
    void RunSearchingPage();
    void RunMainPage();
    void RunFirmwarePage();
    void ShowDeviceInfo();
    void ShowMac (const std::string& macText);
    void CopyKnobValuesAndIndicators();

    // Buttons and the device search (EditorTimer.cpp).
    void ConfirmAddress();
    void StartDeviceSearch (const std::string& typedAddress = {});

    // Pages (PluginEditor.cpp).
    void ApplyLoadingPage();
    void ApplySearchingPage();
    void ApplyMainPage (bool pending);
    void ApplyDeviceNotFoundPage();
    void ApplyFirmwarePage();
    void SetDeviceKnobsVisible (bool shouldBeVisible);
    void SetStatusLabelsVisible (int shownIndex);
    void SetAddressEntryVisible (bool shouldBeVisible);
    void SetMacLabelsVisible (bool shouldBeVisible);
    void SetMainPageChildrenVisible (bool shouldBeVisible);

    // Building (PluginEditor.cpp).
    void AddLabel (juce::Label& label, const juce::String& text, bool shown);
    void StyleMacLabel (juce::Label& label, const juce::String& text);
    void StyleAddressField (juce::TextEditor& field);
    void StylePageButton (juce::TextButton& button, juce::Colour onColour);

    //==============================================================================
    // Dialogs, the pop-up menu and the plug-in update check (EditorDialogs.cpp).
    void TakeDialogResults();
    std::unique_ptr<juce::MouseListener> CreatePopUpMenu();
    std::unique_ptr<PresetMain> CreatePresetPage();
    void StartPluginUpdateCheck();

    //==============================================================================
    KlangwolkendeckeProcessor& owner; // the base class keeps it as a plain AudioProcessor
    GlobalData& globalData;
    const ProductProfile& profile;
    MyImageButton& lamp;
    MyImageButton& powerSwitch;

    int displayState = noPage;
    int lastAppliedState = 0;  // the page the last layout was made for
    bool layoutPending = true; // z-order and the page's one-off steps are due
    bool loading = true;
    bool picturesArrived = false; // the loader has handed over the pictures (for some size)
    bool logoArrived = false;     // the loader has handed over the logo animation
    bool firmwareFailed = false;  // the firmware check found no answer: the page stays 5
    // A device connected as the editor opens has not come back: only a later one leaves page 5.
    bool lastConnected = globalData.connected.IsSet();
    bool macKnown = false;                           // the MAC labels hold the device's address
    std::optional<juce::uint32> firmwareNoticeEndMs; // while the firmware notice is shown
    float logoPhase = 0.0f;
    float picturesSize = 0.0f; // the GUI size the loader was last asked to make pictures for

    std::shared_ptr<EditorWorkers> workers;

    // This editor's device-choice dialogs; the timer opens them and takes their results.
    std::unique_ptr<DeviceDialogs> deviceDialogs;

    juce::LookAndFeel_V3 okLookAndFeel;
    Rahmen frontPlate, frontPlateGrey;
    std::unique_ptr<PresetMain> presetPageComponent;
    Knob logoKnob { 50 };
    juce::Label firmwareNoteLabel, firmwareLabel, deviceNumberLabel;
    std::array<juce::Label, 6> macLabels;
    Rahmen frame;
    juce::TextButton presetsButton, homeButton;
    std::vector<std::unique_ptr<ManuelOverWriteBtn>> markers;
    std::array<juce::Label, 5> statusLabels;
    std::array<juce::TextEditor, 4> ipFields;
    std::array<juce::TextButton, 2> okButtons;
    std::unique_ptr<juce::MouseListener> popUpMenu;
    std::unique_ptr<ClippingLed> clipLed;
    std::unique_ptr<juce::Drawable> smiley;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlangwolkendeckeEditor)
};
