#pragma once

#include "FocusRingLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GlobalData;

/** The "Device" page of the preferences: the brightness of the device's screen. The slider
    offers the range the device reported and stays disabled until the device has reported
    one (maximum above minimum); moving it asks the knob synchronisation to send the new
    brightness. Message thread. */
class Settings_Device : public juce::Component,
                        public juce::Slider::Listener,
                        private juce::Timer
{
public:
    explicit Settings_Device (std::shared_ptr<GlobalData> globalDataToUse);
    ~Settings_Device() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Slider& GetBrightnessSlider() noexcept { return brightnessSlider; }

    /** Takes the device's brightness range once it has reported one (what the timer does). */
    void FollowDeviceRange();

private:
    void timerCallback() override { FollowDeviceRange(); }

    std::shared_ptr<GlobalData> globalData;
    FocusRingLookAndFeel<juce::LookAndFeel_V4> lookAndFeel;
    juce::GroupComponent group { "new group", TRANS ("Screen brightness") };
    juce::Slider brightnessSlider { "new slider" };
    juce::Label brightLabel { "new label", TRANS ("bright\n") };
    juce::Label darkLabel { "new label", TRANS ("dark\n") };
    bool rangeTaken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings_Device)
};
