/*
 * Builds the Device page of the preferences. The constructor styles the controls and leaves the
 * brightness slider disabled. FollowDeviceRange reads the device's reported minimum and maximum
 * from GlobalData, and a 250 ms timer keeps calling it until it finds a usable range. Once the
 * range is taken, the timer stops, the slider is enabled, and each slider move is passed to
 * GlobalData::SetBrightness.
 */
#include "Settings_Device.h"

#include "Core/GlobalData.h"
#include "Settings_Plugin.h"

Settings_Device::Settings_Device (std::shared_ptr<GlobalData> globalDataToUse)
    : globalData (std::move (globalDataToUse))
{
    setLookAndFeel (&lookAndFeel);
    group.setTextLabelPosition (juce::Justification::centred);
    addAndMakeVisible (group);

    brightnessSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    brightnessSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    brightnessSlider.setLookAndFeel (&lookAndFeel);
    brightnessSlider.addListener (this);
    // Stays disabled until FollowDeviceRange takes a range, so nothing can be moved before the
    // device has reported one.
    brightnessSlider.setEnabled (false);
    ShowsKeyboardFocus (brightnessSlider); // the arrow keys step it; Tab goes on to its field
    addAndMakeVisible (brightnessSlider);

    for (auto* label : { &brightLabel, &darkLabel })
    {
        Settings_Plugin::StyleLabel (*label);
        label->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (*label);
    }

    FollowDeviceRange();
    // The timer is started only when the range was not there already, and FollowDeviceRange stops
    // it once the range is taken.
    if (! rangeTaken)
        startTimer (250);
}

Settings_Device::~Settings_Device()
{
    // The controls that were pointed at lookAndFeel are detached from it before the members are
    // destroyed.
    brightnessSlider.setLookAndFeel (nullptr);
    brightLabel.setLookAndFeel (nullptr);
    darkLabel.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void Settings_Device::FollowDeviceRange()
{
    const auto minimum = globalData->brightnessMin.load();
    const auto maximum = globalData->brightnessMax.load();
    // Equal bounds, such as 0 and 0 from a device that has not reported yet, are not taken;
    // because the test is written as !(maximum > minimum), a NaN bound is refused as well.
    if (rangeTaken || ! (maximum > minimum))
        return;

    // The range first, then the device's value: once the window is up that reaches the
    // change handler and is sent again.
    rangeTaken = true;
    stopTimer();
    brightnessSlider.setRange (minimum, maximum, 1.0);
    brightnessSlider.setValue (globalData->brightness.load(), juce::sendNotificationAsync);
    brightnessSlider.setEnabled (true);
}

void Settings_Device::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
}

void Settings_Device::resized()
{
    group.setBounds (25, 10, 350, 60);
    brightnessSlider.setBounds (90, 30, 220, 25);
    brightLabel.setBounds (320, 30, 55, 24);
    darkLabel.setBounds (35, 30, 47, 24);
}

void Settings_Device::sliderValueChanged (juce::Slider* slider)
{
    // Changes that arrive before the range was taken are not forwarded, so the default value of
    // the disabled slider never reaches the device.
    if (slider != &brightnessSlider || ! rangeTaken)
        return;
    globalData->SetBrightness ((float) brightnessSlider.getValue());
}
