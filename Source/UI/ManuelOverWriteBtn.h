#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The override marker: a small red square that the editor shows beside a knob
    that was turned on the hardware. Its side is 8 at scale 0 and grows with the
    GUI size. Message thread. */
class ManuelOverWriteBtn : public juce::Component
{
public:
    /** knobIndex (0 to 7) names the knob the marker belongs to. */
    explicit ManuelOverWriteBtn (int knobIndex);

    /** The GUI size (0 to 5) the square is drawn for; the editor layout sets it. */
    void SetScale (float newScale);

    int GetIndex() const noexcept { return index; }

    //==============================================================================
    void paint (juce::Graphics& g) override;

private:
    const int index;
    float scale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManuelOverWriteBtn)
};
