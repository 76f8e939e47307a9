// The editor's construction, layout, pages and paint.
#include "PluginEditor.h"

#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Plugin/PluginProcessor.h"
#include "UI/ClippingLed.h"
#include "UI/DeviceDialogs.h"
#include "UI/EditorImages.h"
#include "UI/KWDWaveMeter.h"
#include "UI/MessageBoxes.h"
#include "UI/ManuelOverWriteBtn.h"
#include "UI/MyImageButton.h"
#include "UI/RoundMeter.h"

namespace
{
constexpr int editorKnobs = 8; // the knobs the editor shows and listens to (knob 8 is not shown)
const juce::Colour mainPageMeterBackground (0xff323e44);
// Index k of each table belongs to macLabels[k]. resized places label k at x = base + step · s;
// for k=0 and s=0.5 that is 341 + 171.5, truncated to 512.
const char* const macLabelTexts[] = { "A B", "C D\n", "E F", "G H", "I J", "K L" };
const int macLabelBaseX[] = { 341, 362, 382, 402, 422, 442 };
const int macLabelStepX[] = { 343, 364, 384, 404, 424, 444 };
} // namespace

KlangwolkendeckeEditor::KlangwolkendeckeEditor (KlangwolkendeckeProcessor& processorToControl)
    : AudioProcessorEditor (processorToControl),
      owner (processorToControl),
      globalData (processorToControl.GetGlobalData()),
      profile (processorToControl.GetProfile()),
      lamp (processorToControl.GetLampButton()),
      powerSwitch (processorToControl.GetPowerButton()),
      workers (std::make_shared<EditorWorkers> (processorToControl.ShareGlobalData(),
                                                processorToControl.ShareTcpip(),
                                                processorToControl.ShareProfile(),
                                                processorToControl.ShareEditorImages()))
{
    // A new editor starts without a page, whatever an earlier one showed.
    SetDisplayState (noPage);

    // The order of adding is the drawing order (later above earlier) until the pages
    // reorder some of the children.
    addAndMakeVisible (owner.GetWaveMeter());
    // The front plates are added right after the wave meter, so they are drawn over it.
    addAndMakeVisible (frontPlate);
    addAndMakeVisible (frontPlateGrey);
    presetPageComponent = CreatePresetPage();
    addAndMakeVisible (*presetPageComponent);

    logoKnob.setRange (0.0, 1.0, 0.0);
    logoKnob.setValue (0.0, juce::dontSendNotification);
    logoKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    logoKnob.setInterceptsMouseClicks (false, false); // an animation, not a control

    AddLabel (firmwareNoteLabel, juce::translate ("label text"), true);
    firmwareNoteLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    firmwareNoteLabel.setJustificationType (juce::Justification::centredLeft);
    firmwareNoteLabel.setColour (juce::Label::textColourId, juce::Colours::black); // shown on a white page
    // Labels 0–4 are added before firmwareLabel and label 5 after it, which places firmwareLabel
    // between them in the drawing order.
    for (int k = 0; k < 5; ++k)
        StyleMacLabel (macLabels[(size_t) k], macLabelTexts[k]);
    AddLabel (firmwareLabel, {}, true);
    firmwareLabel.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    firmwareLabel.setJustificationType (juce::Justification::topLeft);
    StyleMacLabel (macLabels[5], macLabelTexts[5]);
    StyleMacLabel (deviceNumberLabel, "U G");
    deviceNumberLabel.setName ("devicenumber");
    deviceNumberLabel.setFont (juce::Font ("Courier New", 35.0f, juce::Font::plain));
    // AddLabel showed both labels; they stay hidden until a page shows them.
    deviceNumberLabel.setVisible (false);
    firmwareNoteLabel.setVisible (false);

    addAndMakeVisible (logoKnob);
    addAndMakeVisible (lamp);
    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (frame);
    StylePageButton (presetsButton, juce::Colour (0xffbababa));
    presetsButton.setButtonText (juce::translate ("Presets"));
    StylePageButton (homeButton, juce::Colour (0xffababab));
    homeButton.setButtonText (juce::translate ("Home"));
    addAndMakeVisible (owner.GetRoundMeter());

    // Each knob gets a hidden marker. Only the first 5 indices get a status label, the first 4 an
    // address field and the first 2 an OK button, as the size checks allow.
    for (int i = 0; i < editorKnobs; ++i)
    {
        auto& knob = *owner.GetKnob (i);
        addAndMakeVisible (knob);
        knob.addListener (this);

        markers.push_back (std::make_unique<ManuelOverWriteBtn> (i));
        addChildComponent (*markers.back());

        if (i < (int) statusLabels.size())
        {
            auto& label = statusLabels[(size_t) i];
            AddLabel (label, juce::String::fromUTF8 (profile.statusTexts[(size_t) i].c_str()), true);
            label.setJustificationType (juce::Justification::centred);
            label.setColour (juce::Label::textColourId, juce::Colours::black);
        }
        if (i < (int) ipFields.size())
            StyleAddressField (ipFields[(size_t) i]);
        if (i < (int) okButtons.size())
        {
            auto& ok = okButtons[(size_t) i];
            ok.setButtonText (juce::translate ("OK"));
            ok.setLookAndFeel (&okLookAndFeel);
            ok.addListener (this);
            addAndMakeVisible (ok);
        }
    }

    deviceDialogs = std::make_unique<DeviceDialogs> (owner.ShareGlobalData(), owner.ShareProfile(), owner.GetSecondaryWindows());
    popUpMenu = CreatePopUpMenu();
    // There may be no menu. The listener also receives events from all nested children, so a
    // right-click anywhere reaches it.
    if (popUpMenu != nullptr)
        addMouseListener (popUpMenu.get(), true);

    clipLed = std::make_unique<ClippingLed>();
    addChildComponent (*clipLed);

    // The first frame shows the front plate (decoded here for the first editor of the
    // process, at this size); the loader makes the rest.
    picturesSize = globalData.guiSize;
    frontPlate.SetImage (owner.ShareEditorImages()->FrontPlate (picturesSize));
    frontPlateGrey.SetImage (owner.ShareEditorImages()->FrontPlateGrey (picturesSize));
    // The loader's callback is posted to the message thread and dropped if the editor has been
    // deleted by the time it runs.
    workers->SetOnPicturesReady ([safeThis = juce::Component::SafePointer<KlangwolkendeckeEditor> (this)] {
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                safeThis->TakeLoadedPictures();
        });
    });
    workers->StartImageLoader (picturesSize);
    // setSize calls resized, which replaces this size with the scaled base size.
    setSize (800, 219); // the layout sets the final size at once
    ApplyPage();        // the loading page from the first paint on
    // With loading still true, the first tick and this ApplyPage both show the loading page.
    startTimer (startPeriodMs);
    StartPluginUpdateCheck();
}

KlangwolkendeckeEditor::~KlangwolkendeckeEditor()
{
    // The workers hold what they use; they are told, not awaited.
    workers->Close();
    // Stopped before teardown, so no tick runs on half-destroyed members.
    stopTimer();

    if (popUpMenu != nullptr)
        removeMouseListener (popUpMenu.get());
    // The knobs belong to the processor and outlive this editor; without this they would call a
    // deleted listener.
    for (int i = 0; i < editorKnobs; ++i)
        owner.GetKnob (i)->removeListener (this);
    // Cleared so that no button still refers to okLookAndFeel when it is destroyed.
    for (auto& ok : okButtons)
        ok.setLookAndFeel (nullptr);

    // The boxes and questions it opened go with it, at once: a host may remove the plug-in
    // right after closing the window, before another turn of the message loop.
    globalData.messageBoxes->CloseAll();

    // The borrowed knobs, buttons and meters stay with the processor.
    removeAllChildren();
    owner.EditorClosed();
}

//==============================================================================
void KlangwolkendeckeEditor::AddLabel (juce::Label& label, const juce::String& text, bool shown)
{
    // The text is set without a notification, and the label cannot be edited by single or double
    // click.
    label.setName ("new label");
    label.setText (text, juce::dontSendNotification);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    if (shown)
        addAndMakeVisible (label);
    else
        addChildComponent (label);
}

// The 7-point font is only the starting size; resized sets 6 + 6·s.
void KlangwolkendeckeEditor::StyleMacLabel (juce::Label& label, const juce::String& text)
{
    AddLabel (label, text, true);
    label.setFont (juce::Font ("Courier New", 7.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label.setColour (juce::TextEditor::textColourId, juce::Colours::white);
}

void KlangwolkendeckeEditor::StyleAddressField (juce::TextEditor& field)
{
    field.setName ("IPAdresse");
    field.setMultiLine (false);
    field.setReadOnly (false);
    field.setScrollbarsShown (true);
    field.setCaretVisible (true);
    // A right-click opens the editor's own menu, which listens on every child; the field's
    // Cut/Copy/Paste menu would open over it. Its keys (copy, paste, select all) stay.
    field.setPopupMenuEnabled (false);
    // Each of the four fields takes at most three digits.
    field.setInputRestrictions (3, "0123456789");
    field.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40000000));
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    field.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x38000000));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    field.setColour (juce::CaretComponent::caretColourId, juce::Colours::black);
    addAndMakeVisible (field);
}

void KlangwolkendeckeEditor::StylePageButton (juce::TextButton& button, juce::Colour onColour)
{
    button.setName ("new button");
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    // Connecting every edge gives the buttons square corners.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                              | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    button.addListener (this);
    addAndMakeVisible (button);
}

Broadcast& KlangwolkendeckeEditor::GetBroadcast() noexcept
{
    return owner.GetBroadcast();
}
TCPIP& KlangwolkendeckeEditor::GetTcpip() noexcept
{
    return owner.GetTcpip();
}

//==============================================================================
void KlangwolkendeckeEditor::SetDisplayState (int newState)
{
    // Only the main page raises the repaint request.
    if (newState == mainPage)
        globalData.repaintRequest.Raise();
    globalData.displayState = newState;
    displayState = newState;
    // Makes the next ApplyPage treat the page as new, even when the state has not changed.
    layoutPending = true;
}

// For n=800, s=0.5 the result is 1200. For n=145, s=0.25 it is 181.25, truncated to 181. s=0
// leaves n unchanged.
int KlangwolkendeckeEditor::Scaled (int n) const noexcept
{
    const float s = globalData.guiSize;
    return (int) ((float) n + (float) n * s);
}

void KlangwolkendeckeEditor::resized()
{
    const float s = globalData.guiSize;
    const auto scaledBounds = [this] (int x, int y, int w, int h) {
        return juce::Rectangle<int> (Scaled (x), Scaled (y), Scaled (w), Scaled (h));
    };

    // When the size differs, this re-enters resized once; the inner call finds the size already
    // right and lays out with the same values.
    setSize (Scaled (baseWidth), Scaled (baseHeight));

    logoKnob.setBounds (scaledBounds (350, 10, 100, 100));
    // Placed from the bottom edge; only the y offset and the font grow with s, not the x position
    // or the size.
    deviceNumberLabel.setBounds (20, (int) ((float) (getHeight() - 50) - 50.0f * s), 50, 50);
    deviceNumberLabel.setFont (juce::Font ("Courier New", 35.0f + 35.0f * s, juce::Font::plain));

    // Iterates profile.knobCount knobs; the size checks keep shorter child arrays in range.
    for (int j = 0; j < profile.knobCount; ++j)
    {
        const auto i = (size_t) j;
        owner.GetKnob (j)->setBounds (scaledBounds (profile.knobRects.x[i], profile.knobRects.y[i], profile.knobRects.width[i], profile.knobRects.height[i]));
        if (j < (int) markers.size())
        {
            markers[i]->setBounds (scaledBounds (profile.markerRects.x[i], profile.markerRects.y[i], profile.markerRects.width[i], profile.markerRects.height[i]));
            markers[i]->SetScale (s);
        }
        if (j < (int) statusLabels.size())
            statusLabels[i].setBounds (scaledBounds (profile.statusRects.x[i], profile.statusRects.y[i], profile.statusRects.width[i], profile.statusRects.height[i]));
        if (j < (int) ipFields.size())
        {
            auto& field = ipFields[i];
            // The text is taken out and put back because a TextEditor's new font applies only to
            // text inserted after it is set.
            const auto text = field.getText();
            field.clear();
            field.setBounds (scaledBounds (profile.buttonRects.x[i], profile.buttonRects.y[i], profile.buttonRects.width[i], profile.buttonRects.height[i]));
            field.setFont (field.getFont().withHeight (14.0f + 14.0f * s));
            field.setText (text, false);
        }
        if (j < (int) okButtons.size())
            okButtons[i].setBounds (scaledBounds (profile.smallButtonRects.x[i], profile.smallButtonRects.y[i], profile.smallButtonRects.width[i], profile.smallButtonRects.height[i]));
    }

    owner.GetWaveMeter().setBounds (scaledBounds (482, 30, 155, 90));
    owner.GetRoundMeter().setBounds (scaledBounds (483, 28, 155, 90));
    frame.setBounds (scaledBounds (160, 1, 800, 219));
    lamp.setBounds (scaledBounds (48, 20, 60, 60));
    lamp.toFront (false);
    powerSwitch.setBounds (scaledBounds (677, 96, 45, 45));
    powerSwitch.toFront (false);
    clipLed->SetScale (s);
    presetsButton.setBounds (scaledBounds (745, 5, 50, 15));
    presetsButton.toFront (false);
    // On other pages the home button keeps its old bounds; ShowPresetPage sets the same rectangle
    // when the page is shown.
    if (displayState == presetPage)
    {
        homeButton.setBounds (scaledBounds (745, 5, 50, 15));
        homeButton.toFront (false);
    }
    presetPageComponent->SetScale (s); // before its bounds, so that its layout uses the new size
    presetPageComponent->setBounds (scaledBounds (0, 0, 800, 219));

    for (size_t k = 0; k < macLabels.size(); ++k)
    {
        // x uses separate base and step tables rather than Scaled; y and size are scaled normally.
        macLabels[k].setBounds ((int) ((float) macLabelBaseX[k] + (float) macLabelStepX[k] * s), Scaled (84), Scaled (40), Scaled (30));
        macLabels[k].setFont (juce::Font ("Courier New", 6.0f + 6.0f * s, juce::Font::plain));
    }

    firmwareNoteLabel.setBounds (scaledBounds (306, 168, 160, 24));
    clipLed->setBounds (scaledBounds (460, 103, 15, 15));
    // Raised again so the lamp lies above the buttons raised after its first toFront call.
    lamp.toFront (false);
    firmwareLabel.setBounds (scaledBounds (10, 10, 200, 100));

    // After any relayout, the next ApplyPage redoes the z-order and the page's one-off steps.
    layoutPending = true;
    // The pictures are made again for a new size on the loader; the old ones serve meanwhile.
    if (s != picturesSize)
    {
        picturesSize = s;
        workers->StartImageLoader (s);
    }
    // The plates cover the whole editor; they sit behind the other children because they were
    // added early and ApplyMainPage sends the active plate to the back.
    frontPlate.setBounds (getLocalBounds());
    frontPlateGrey.setBounds (getLocalBounds());
    // Raised last so the instance number stays above every child placed before it.
    deviceNumberLabel.toFront (false);
}

//==============================================================================
void KlangwolkendeckeEditor::paint (juce::Graphics& g)
{
    const float s = globalData.guiSize;

    // While loading, paint ignores displayState.
    if (loading)
    {
        g.fillAll (juce::Colours::white);
        return;
    }

    switch (displayState)
    {
        case searchingPage:
        case presetPage:
        case firmwarePage:
            g.fillAll (juce::Colours::white);
            break;

        case mainPage:
            g.setColour (mainPageMeterBackground);
            // Only the area behind the round meter is filled; the front plate covers the rest.
            g.fillRect (Scaled (484), Scaled (20), Scaled (156), Scaled (100));
            break;

        case deviceNotFoundPage:
            g.fillAll (juce::Colours::white);
            // The rectangle is the base one scaled by 1 + s, like Scaled but in floats without
            // truncation.
            if (smiley != nullptr)
                smiley->drawWithin (g,
                                    { 360.0f + 360.0f * s, 10.0f + 10.0f * s, 80.0f + 80.0f * s, 80.0f + 80.0f * s },
                                    juce::RectanglePlacement::stretchToFit,
                                    1.0f);
            break;

        default:
            break; // no page yet: nothing
    }
}

//==============================================================================
void KlangwolkendeckeEditor::ShowMainPage()
{
    presetsButton.setVisible (true);
    homeButton.setVisible (false);
}

void KlangwolkendeckeEditor::ShowPresetPage()
{
    presetPageComponent->setVisible (true);
    // Same rectangle as the presets button, which it replaces while this page is shown.
    homeButton.setBounds (Scaled (745), Scaled (5), Scaled (50), Scaled (15));
    homeButton.toFront (false);
    homeButton.setVisible (true);

    presetsButton.setVisible (false);
    // The layout keeps the instance number above everything: shown here, it would cover the browser.
    deviceNumberLabel.setVisible (false);
    SetMacLabelsVisible (false);
    SetAddressEntryVisible (false);
    firmwareNoteLabel.setVisible (false);
    SetMainPageChildrenVisible (false);
    owner.GetWaveMeter().setVisible (false);
    clipLed->setVisible (false);
    logoKnob.setVisible (false);
    for (auto& marker : markers)
        marker->setVisible (false);
    // No index equals -1, so every status label is hidden.
    SetStatusLabelsVisible (-1);
}

void KlangwolkendeckeEditor::SetDeviceKnobsVisible (bool shouldBeVisible)
{
    for (int i = 0; i < editorKnobs; ++i)
        owner.GetKnob (i)->setVisible (shouldBeVisible);
}

void KlangwolkendeckeEditor::SetStatusLabelsVisible (int shownIndex)
{
    // Shows only the label at shownIndex; an index out of range hides them all.
    for (size_t i = 0; i < statusLabels.size(); ++i)
        statusLabels[i].setVisible ((int) i == shownIndex);
}

void KlangwolkendeckeEditor::SetAddressEntryVisible (bool shouldBeVisible)
{
    for (auto& field : ipFields)
        field.setVisible (shouldBeVisible);
    // Only the first OK button follows the fields.
    okButtons[0].setVisible (shouldBeVisible);
    okButtons[1].setVisible (false); // has no action
}

void KlangwolkendeckeEditor::SetMacLabelsVisible (bool shouldBeVisible)
{
    for (auto& label : macLabels)
        label.setVisible (shouldBeVisible);
}

/** The round meter, the frame, the lamp, the power switch and the device knobs. */
void KlangwolkendeckeEditor::SetMainPageChildrenVisible (bool shouldBeVisible)
{
    owner.GetRoundMeter().setVisible (shouldBeVisible);
    frame.setVisible (shouldBeVisible);
    lamp.setVisible (shouldBeVisible);
    powerSwitch.setVisible (shouldBeVisible);
    SetDeviceKnobsVisible (shouldBeVisible);
}

void KlangwolkendeckeEditor::ApplyPage()
{
    // Computed before the flags are reset. When nothing changed, there is no repaint, and
    // searching-page steps and main-page z-order are skipped.
    const bool pending = layoutPending || displayState != lastAppliedState;
    layoutPending = false;
    lastAppliedState = displayState;

    if (pending)
        repaint();

    // Loading overrides whatever page is set.
    if (loading)
    {
        ApplyLoadingPage();
        return;
    }

    switch (displayState)
    {
        case searchingPage:
            // The searching page is laid out only when it is new or a relayout is due.
            if (pending)
                ApplySearchingPage();
            break;
        case mainPage:
            // Visibility is reapplied on every call; the z-order is applied only when pending.
            ApplyMainPage (pending);
            break;
        case deviceNotFoundPage:
            ApplyDeviceNotFoundPage();
            break;
        case presetPage:
            ShowPresetPage();
            break;
        case firmwarePage:
            ApplyFirmwarePage();
            break;
        default:
            break; // no page yet: nothing changes
    }
}

void KlangwolkendeckeEditor::ApplyLoadingPage()
{
    // The front plate is the loading page's background until the logo turns over it.
    const bool deactivated = globalData.deactivate;
    // deactivate chooses the grey plate over the normal one.
    frontPlate.setVisible (! deactivated);
    frontPlateGrey.setVisible (deactivated);
    deviceNumberLabel.setVisible (false);
    presetPageComponent->setVisible (false);
    presetsButton.setVisible (false);
    homeButton.setVisible (false);
    logoKnob.setVisible (true);
    SetMainPageChildrenVisible (false);
    clipLed->setVisible (false);
    SetStatusLabelsVisible (-1);
    SetAddressEntryVisible (false);
    owner.GetWaveMeter().setVisible (false);
}

// The loading layout without the plates and MAC labels, shown over the white fill that paint gives
// this page.
void KlangwolkendeckeEditor::ApplySearchingPage()
{
    ApplyLoadingPage();
    SetMacLabelsVisible (false);
    frontPlate.setVisible (false);
    frontPlateGrey.setVisible (false);
}

void KlangwolkendeckeEditor::ApplyMainPage (bool pending)
{
    const bool deactivated = globalData.deactivate;

    // The instance number appears only when more than one instance is registered.
    deviceNumberLabel.setVisible (globalData.registeredCount > 1);
    if (deviceNumberLabel.isVisible())
        deviceNumberLabel.setText (juce::String (globalData.instanceId.load()), juce::dontSendNotification);
    presetPageComponent->setVisible (false);
    ShowMainPage();
    logoKnob.setVisible (false);
    SetMainPageChildrenVisible (true);
    SetStatusLabelsVisible (-1);
    SetAddressEntryVisible (false);
    owner.GetWaveMeter().setVisible (false);
    // The MAC address is filled on this page, so once it is known it is shown here.
    SetMacLabelsVisible (macKnown);
    firmwareNoteLabel.setVisible (false);
    frontPlate.setVisible (! deactivated);
    frontPlateGrey.setVisible (deactivated);

    if (pending)
    {
        // Order matters: toBack puts a child at the very back, so the plate sent last ends up
        // behind firmwareLabel and everything else.
        owner.GetRoundMeter().toBehind (&frame);
        firmwareLabel.toBack();
        (deactivated ? frontPlateGrey : frontPlate).toBack();
    }
}

void KlangwolkendeckeEditor::ApplyDeviceNotFoundPage()
{
    deviceNumberLabel.setVisible (false);
    presetPageComponent->setVisible (false);
    presetsButton.setVisible (false);
    homeButton.setVisible (false);
    logoKnob.setVisible (false);
    SetDeviceKnobsVisible (false);
    for (auto& marker : markers)
        marker->setVisible (false);
    clipLed->setVisible (false);
    // Only status label 2 is shown on this page.
    SetStatusLabelsVisible (2);
    // Shows the four address fields and the first OK button.
    SetAddressEntryVisible (true);
    owner.GetRoundMeter().setVisible (false);
    owner.GetWaveMeter().setVisible (false);
    frame.setVisible (false);
    lamp.setVisible (false);
    SetMacLabelsVisible (false);
    firmwareNoteLabel.setVisible (false);
    // The page is white with the sad face: a front plate left from the main page would hide it.
    frontPlate.setVisible (false);
    frontPlateGrey.setVisible (false);
}

void KlangwolkendeckeEditor::ApplyFirmwarePage()
{
    deviceNumberLabel.setVisible (false);
    presetPageComponent->setVisible (false);
    // ShowMainPage hides Home and the next line hides Presets, so neither page button shows.
    ShowMainPage();
    presetsButton.setVisible (false);
    logoKnob.setVisible (true);
    SetMainPageChildrenVisible (false);
    SetStatusLabelsVisible (-1);
    SetAddressEntryVisible (false);
    // Black text because the firmware page is painted white.
    firmwareLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    firmwareLabel.setVisible (true);
    firmwareLabel.toFront (false);
    firmwareNoteLabel.setVisible (true);
    frontPlate.setVisible (false);
    frontPlateGrey.setVisible (false);
}
