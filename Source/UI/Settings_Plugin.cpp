/*
 * Builds the Plugin page of the preferences. It has sliders for window size and knob resolution,
 * plus a toggle for empty presets. The constructor fills each control from GlobalData without
 * notifying, except the size, which is set last and notifies asynchronously. Each later change
 * goes to a GlobalData setter; size and resolution changes also raise a GlobalData flag,
 * resizeRequest or knobResolutionChanged.
 */
#include "Settings_Plugin.h"

#include "Core/GlobalData.h"

namespace
{
// The knob resolution in effect, as a slider position (the setting may lie below the range).
double ResolutionPosition (float resolution)
{
    // A stored 0.5 shows as 1 and 2000 shows as 1000; the stored setting itself is not changed by
    // this.
    return juce::jlimit (1.0, 1000.0, (double) resolution);
}
} // namespace

Settings_Plugin::Settings_Plugin (std::shared_ptr<GlobalData> globalDataToUse)
    : globalData (std::move (globalDataToUse))
{
    setLookAndFeel (&lookAndFeel);
    for (auto* group : { &sizeGroup, &resolutionGroup })
    {
        group->setTextLabelPosition (juce::Justification::centred);
        addAndMakeVisible (*group);
    }

    for (auto* slider : { &sizeSlider, &resolutionSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
        slider->addListener (this);
        ShowsKeyboardFocus (*slider); // the arrow keys step it; Tab goes on to its field
        addAndMakeVisible (*slider);
    }
    // An interval of 0 leaves the size continuous between 0 and 5, with no step.
    sizeSlider.setRange (0.0, 5.0, 0.0);
    resolutionSlider.setRange (1.0, 1000.0, 1.0);
    // No notification, so opening the page does not write the stored resolution back or raise its
    // flag.
    resolutionSlider.setValue (ResolutionPosition (globalData->knobResolution.load()), juce::dontSendNotification);

    for (auto* label : { &highLabel, &bigLabel, &smallLabel, &lowLabel })
    {
        StyleLabel (*label);
        addAndMakeVisible (*label);
    }

    emptyPresetToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    emptyPresetToggle.setLookAndFeel (&lookAndFeel);
    // Set without notification, so buttonClicked is not called for the stored value.
    emptyPresetToggle.setToggleState (globalData->zeroPreset.load(), juce::dontSendNotification);
    emptyPresetToggle.addListener (this);
    ShowsKeyboardFocus (emptyPresetToggle);
    addAndMakeVisible (emptyPresetToggle);

    // Last, with asynchronous notification: a size off the slider's start reaches the change
    // handler once, shortly after the window opened, and the editor lays itself out again.
    sizeSlider.setValue (globalData->guiSize.load(), juce::sendNotificationAsync);
}

Settings_Plugin::~Settings_Plugin()
{
    emptyPresetToggle.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void Settings_Plugin::StyleLabel (juce::Label& label)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void Settings_Plugin::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
}

void Settings_Plugin::resized()
{
    sizeGroup.setBounds (25, 10, 350, 60);
    sizeSlider.setBounds (90, 30, 220, 24);
    bigLabel.setBounds (320, 30, 47, 24);
    smallLabel.setBounds (40, 30, 45, 24);
    resolutionGroup.setBounds (25, 80, 350, 60);
    resolutionSlider.setBounds (90, 104, 220, 24);
    highLabel.setBounds (40, 103, 47, 24);
    lowLabel.setBounds (320, 103, 47, 24);
    emptyPresetToggle.setBounds (80, 150, 250, 24);
}

void Settings_Plugin::buttonClicked (juce::Button* button)
{
    // The toggle is the only button this page listens to.
    if (button == &emptyPresetToggle)
        globalData->SetZeroPreset (emptyPresetToggle.getToggleState());
}

void Settings_Plugin::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &sizeSlider)
    {
        // The size is stored before the flag is raised, so a reader that sees the flag finds the
        // new size.
        globalData->SetGuiSize ((float) sizeSlider.getValue());
        globalData->resizeRequest.Raise();
    }
    else if (slider == &resolutionSlider)
    {
        globalData->SetKnobResolution ((float) resolutionSlider.getValue());
        // Stored first and flagged second, in the same order as the size.
        globalData->knobResolutionChanged.Raise();
    }
}
