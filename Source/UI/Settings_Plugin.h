#pragma once

#include "FocusRingLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GlobalData;

/** The "Plugin" page of the preferences: the window size, the knob resolution and whether
    empty host states are ignored. Every change goes into GlobalData, whose setters rewrite
    "GuiSettings.txt"; the editor and the processor pick the values up there. Message thread. */
class Settings_Plugin : public juce::Component,
                        public juce::Button::Listener,
                        public juce::Slider::Listener
{
public:
    explicit Settings_Plugin (std::shared_ptr<GlobalData> globalDataToUse);
    ~Settings_Plugin() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::Slider& GetSizeSlider() noexcept { return sizeSlider; }
    juce::Slider& GetResolutionSlider() noexcept { return resolutionSlider; }
    juce::ToggleButton& GetEmptyPresetToggle() noexcept { return emptyPresetToggle; }

    /** The look of every label of the preferences: plain 15, centred left, black, not editable. */
    static void StyleLabel (juce::Label& label);

private:
    std::shared_ptr<GlobalData> globalData;
    FocusRingLookAndFeel<juce::LookAndFeel_V4> lookAndFeel;
    juce::GroupComponent sizeGroup { "new group", TRANS ("Plugin size") };
    juce::Slider sizeSlider { "new slider" };
    juce::Label highLabel { "new label", TRANS ("high\n") };
    juce::Label bigLabel { "new label", TRANS ("big\n") };
    juce::Label smallLabel { "new label", TRANS ("small\n") };
    juce::Label lowLabel { "new label", TRANS ("low\n") };
    juce::GroupComponent resolutionGroup { "new group", TRANS ("Poti resolution") };
    juce::Slider resolutionSlider { "new slider" };
    juce::ToggleButton emptyPresetToggle { "Ignore emptpy presets (ProTools)" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings_Plugin)
};
