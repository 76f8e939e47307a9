#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The clip indicator: a small red dot that the editor shows while the device
    reports clipping. The dot grows with the GUI size. Message thread. */
class ClippingLed : public juce::Component
{
public:
    ClippingLed();

    /** The GUI size (0 to 5) the dot is drawn for; the editor layout sets it
        before it shows the LED. */
    void SetScale (float newScale);

    //==============================================================================
    void paint (juce::Graphics& g) override;

private:
    float scale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClippingLed)
};
