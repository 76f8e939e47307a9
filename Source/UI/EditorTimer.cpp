// The editor's behaviour: its timer, the knob and button listeners, the device search
// it starts and the results of its workers.
#include "PluginEditor.h"

#include "Core/DetachedWorker.h"
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Network/UpdateDevice.h"
#include "Plugin/PluginProcessor.h"
#include "UI/ClippingLed.h"
#include "UI/ManuelOverWriteBtn.h"
#include "UI/MyImageButton.h"
#include "UI/RoundMeter.h"

namespace
{
constexpr float logoStep = 0.004f;
constexpr int knobFrames = 180;     // the knob strip's frame count (its height / its width)
constexpr int copiedKnobValues = 9; // knob values the timer copies from the host (0 to 8)
constexpr int markerCount = 8;
constexpr int shownKnobs = 8;         // the knobs the editor shows (knob 8 is not shown)
constexpr int clipIndicatorEntry = 9; // GlobalData::knobValue entry of the clip indicator
} // namespace

//==============================================================================
void KlangwolkendeckeEditor::Tick()
{
    TakeDialogResults();
    TakeWorkerResults();
    FollowSharedState();

    if (globalData.deactivateChanged.Take())
    {
        layoutPending = true;
        repaint();
    }

    // While switched off, only the results above and the page's look are handled.
    if (! UpdateEnabledState())
    {
        ApplyPage();
        return;
    }

    StartFirmwareCheckWhenConnected();

    if (loading)
    {
        TurnLogo();
        ApplyPage();
        return;
    }

    RepaintIfRequested();
    UpdateTimerInterval();
    ResizeIfRequested();
    ShowRequestedDialogs();

    switch (displayState)
    {
        case searchingPage:
            RunSearchingPage();
            break;
        case mainPage:
            RunMainPage();
            break;
        case firmwarePage:
            RunFirmwarePage();
            break;
        default:
            break;
    }

    ApplyPage();
}

void KlangwolkendeckeEditor::TakeWorkerResults()
{
    if (auto logo = workers->TakeLogo())
    {
        logoArrived = true;
        if (logo->isValid())
            logoKnob.SetFilmstrip (*logo, logo->getHeight() / logo->getWidth());
    }

    if (auto result = workers->TakeFirmwareResult())
        ApplyFirmwareResult (*result);

    if (auto pictures = workers->TakePictures())
    {
        ApplyPictures (*pictures);
        picturesArrived = true;
    }

    // The searching page shows nothing but the turning logo: loading ends there only once
    // the logo has come too. The main page does not wait for it.
    if (loading && picturesArrived && (logoArrived || globalData.connected.IsSet()))
        FinishLoading();

    if (auto mac = workers->TakeMac())
        ShowMac (*mac);
}

void KlangwolkendeckeEditor::TakeLoadedPictures()
{
    const bool wasLoading = loading;
    TakeWorkerResults();
    if (wasLoading && ! loading)
        ApplyPage();
}

void KlangwolkendeckeEditor::ApplyPictures (const EditorWorkers::Pictures& pictures)
{
    frontPlate.SetImage (pictures.frontPlate);
    frontPlateGrey.SetImage (pictures.frontPlateGrey);
    frame.SetImage (pictures.frame);
    if (pictures.sadFace.isValid())
    {
        auto face = std::make_unique<juce::DrawableImage>();
        face->setImage (pictures.sadFace);
        smiley = std::move (face);
    }
    if (pictures.knobStrip.isValid())
        for (int i = 0; i < shownKnobs; ++i)
            owner.GetKnob (i)->SetFilmstrip (pictures.knobStrip, knobFrames);
    owner.GetRoundMeter().SetFace (pictures.meterFace, pictures.meterFaceGrey);
    for (auto [button, images] : { std::pair { &lamp, &pictures.lamp }, std::pair { &powerSwitch, &pictures.powerSwitch } })
        button->SetImages (images->a, images->b, images->greyA, images->greyB);
    repaint();
}

void KlangwolkendeckeEditor::FinishLoading()
{
    globalData.deviceMixValueChanged.Take(); // taken and dropped

    // The firmware notice and the preset page, when asked for while loading, stay; a
    // firmware check that found no answer keeps the device-not-found page.
    const bool keepPage = displayState == firmwarePage || displayState == presetPage || firmwareFailed;
    if (globalData.connected.IsSet() && ! firmwareFailed)
    {
        workers->StartFirmwareCheck();
        globalData.SetConnected();
        if (! keepPage)
            SetDisplayState (mainPage);
    }
    else if (! keepPage)
    {
        SetDisplayState (searchingPage);
    }
    loading = false;
}

void KlangwolkendeckeEditor::ApplyFirmwareResult (int result)
{
    if (result == UpdateDevice::updateNeeded)
    {
        // The notice stays for a moment before the main page comes back.
        firmwareLabel.setText (juce::translate ("Firmware update available"), juce::dontSendNotification);
        firmwareNoteLabel.setText (juce::translate ("Please update the firmware of your device."), juce::dontSendNotification);
        firmwareLabel.setVisible (true);
        SetDisplayState (firmwarePage);
        globalData.repaintRequest.Raise();
        firmwareNoticeEndMs.reset(); // counted from when the page is shown
    }
    else if (result == UpdateDevice::noAnswer)
    {
        firmwareFailed = true;
        SetDisplayState (deviceNotFoundPage);
    }
}

void KlangwolkendeckeEditor::FollowSharedState()
{
    // The processor's report poll switches the page to 5 when the device is lost.
    const int shared = globalData.displayState;
    if (shared != displayState)
    {
        displayState = shared;
        layoutPending = true;
    }

    // Back to the main page when a device is connected again while the page says it is
    // missing (the report poll's page 5; a search or a dialog in progress leads there itself).
    const bool connected = globalData.connected.IsSet();
    if (connected && ! lastConnected && displayState == deviceNotFoundPage && ! loading
        && globalData.deviceSearchRunning == 0)
    {
        firmwareFailed = false;
        SetDisplayState (mainPage);
    }
    lastConnected = connected;
}

bool KlangwolkendeckeEditor::UpdateEnabledState()
{
    const bool enabled = ! globalData.deactivate;
    for (int i = 0; i < profile.knobCount; ++i)
        owner.GetKnob (i)->setEnabled (enabled);
    lamp.setEnabled (enabled);
    presetsButton.setEnabled (enabled);
    return enabled;
}

void KlangwolkendeckeEditor::StartFirmwareCheckWhenConnected()
{
    if (globalData.connected.IsSet() && ! workers->WasFirmwareCheckStarted())
        workers->StartFirmwareCheck();
}

void KlangwolkendeckeEditor::TurnLogo()
{
    if (logoPhase >= 1.0f || logoPhase < 0.0f)
        logoPhase = 0.0f;
    logoKnob.setValue (logoPhase, juce::sendNotificationAsync);
    logoPhase += logoStep;
}

//==============================================================================
void KlangwolkendeckeEditor::RepaintIfRequested()
{
    if (globalData.repaintRequest.Take())
    {
        layoutPending = true;
        repaint();
    }
}

void KlangwolkendeckeEditor::UpdateTimerInterval()
{
    if (globalData.SaveGuiSettingsIfChanged())
    {
        stopTimer();
        startTimer (globalData.framePeriodMs);
    }
}

void KlangwolkendeckeEditor::ResizeIfRequested()
{
    if (globalData.resizeRequest.Take())
        resized();
}

void KlangwolkendeckeEditor::UpdateKnobResolution()
{
    // The resolution is the step of what a person does with the knobs from now on; the
    // knobs stay where the device and the host have them, so nothing is sent or told.
    if (! globalData.knobResolutionChanged.Take())
        return;
    const double step = (double) globalData.knobResolution / 10000.0;
    for (int i = 0; i < profile.knobCount; ++i)
        owner.GetKnob (i)->SetStep (step);
}

//==============================================================================
void KlangwolkendeckeEditor::RunSearchingPage()
{
    TurnLogo();
    if (! globalData.deviceFinderPending)
    {
        SetDisplayState (globalData.connected.IsSet() ? mainPage : deviceNotFoundPage);
        globalData.repaintRequest.Raise();
    }
}

void KlangwolkendeckeEditor::RunMainPage()
{
    ShowDeviceInfo();
    UpdateKnobResolution();
    CopyKnobValuesAndIndicators();
}

void KlangwolkendeckeEditor::RunFirmwarePage()
{
    TurnLogo();
    const auto now = juce::Time::getMillisecondCounter();
    if (! firmwareNoticeEndMs)
        firmwareNoticeEndMs = now + (juce::uint32) firmwareNoticeMs;
    if ((juce::int32) (now - *firmwareNoticeEndMs) >= 0)
    {
        firmwareNoticeEndMs.reset();
        SetDisplayState (mainPage);
    }
}

void KlangwolkendeckeEditor::ShowDeviceInfo()
{
    if (globalData.connectionChanged.Take())
        workers->RequestDeviceInfo();
}

void KlangwolkendeckeEditor::ShowMac (const std::string& macText)
{
    // Six pairs of hexadecimal digits with separators: "A4" shows as "A 4".
    for (size_t k = 0; k < macLabels.size(); ++k)
    {
        const auto pair = juce::String::charToString ((juce::juce_wchar) (unsigned char) macText[3 * k])
                          + " " + juce::String::charToString ((juce::juce_wchar) (unsigned char) macText[3 * k + 1]);
        macLabels[k].setText (pair, juce::dontSendNotification);
    }
    macKnown = true;
    layoutPending = true;
}

void KlangwolkendeckeEditor::CopyKnobValuesAndIndicators()
{
    for (int i = 0; i < copiedKnobValues; ++i)
    {
        // Host automation; a knob the user is dragging keeps the user's position.
        if (globalData.knobValueChanged[(size_t) i].Take() && ! owner.GetKnob (i)->IsDragging())
            owner.SetKnobSlider (i, globalData.knobValue[(size_t) i], juce::dontSendNotification);
    }
    for (int i = 0; i < markerCount; ++i)
        markers[(size_t) i]->setVisible (globalData.knobChangedOnDevice[(size_t) i]);
    clipLed->setVisible (globalData.knobValue[clipIndicatorEntry] != 0.0f);
}

//==============================================================================
void KlangwolkendeckeEditor::sliderValueChanged (juce::Slider* slider)
{
    if (globalData.deactivate)
        return;

    for (int i = 0; i < profile.knobCount; ++i)
    {
        if (slider != owner.GetKnob (i))
            continue;

        // One change inside a gesture tells the host in every format.
        auto* parameter = owner.GetParameter (i);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost ((float) slider->getValue());
        parameter->endChangeGesture();
        return;
    }
}

void KlangwolkendeckeEditor::buttonClicked (juce::Button* button)
{
    if (button == &presetsButton)
        SetDisplayState (presetPage);
    else if (button == &homeButton)
        SetDisplayState (mainPage);
    else if (button == &okButtons[0])
        ConfirmAddress();
}

void KlangwolkendeckeEditor::ConfirmAddress()
{
    // One search at a time: a second finder would share the instance's discovery socket.
    if (globalData.deviceSearchRunning != 0)
        return;

    std::array<juce::String, 4> parts;
    bool complete = true;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        parts[i] = ipFields[i].getText();
        complete = complete && parts[i].isNotEmpty();
    }

    if (complete)
    {
        // The search tries the typed address first; it is saved once its device is taken over.
        const auto typed = (parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3]).toStdString();
        globalData.SetIp (typed);
        SetDisplayState (noPage);
        globalData.connected.Clear();
        globalData.deviceFinderPending = true;
        globalData.deviceSearchRunning = 1;
        StartDeviceSearch (typed);
        SetDisplayState (searchingPage);
        return;
    }

    globalData.connected.Clear();
    globalData.deviceFinderPending = true;
    globalData.deviceSearchRunning = 1;
    if (globalData.isMaster)
        StartDeviceSearch();
    else
    {
        globalData.deviceSearchRunning = 0; // the master searches; this instance asks it for offers
        globalData.requestOffers.Raise();
    }
    SetDisplayState (searchingPage);
}

void KlangwolkendeckeEditor::StartDeviceSearch (const std::string& typedAddress)
{
    if (! DetachedWorker::Start ("Device Search",
                                 [p = owner.ShareProfile(), t = owner.ShareTcpip(), b = owner.ShareBroadcast(), g = owner.ShareGlobalData(), typedAddress] {
                                     KlangwolkendeckeProcessor::DeviceSearchThread (p, t, b, g, typedAddress);
                                 }))
    {
        globalData.deviceSearchRunning = 0;
        globalData.deviceFinderPending = false;
    }
}
