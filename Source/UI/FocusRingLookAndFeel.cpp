/*
 * Builds the keyboard focus ring, whose window covers the focused control's screen bounds and
 * draws the ring within it, and marks controls to show it.
 */
#include "FocusRingLookAndFeel.h"

namespace
{
struct RingProperties : juce::FocusOutline::OutlineWindowProperties
{
    juce::Rectangle<int> getOutlineBounds (juce::Component& control) override
    {
        return control.getScreenBounds();
    }

    void drawOutline (juce::Graphics& g, int width, int height) override
    {
        g.setColour (juce::Colour (focusRingColour));
        // With a line thickness, drawRect draws inward, so the ring stays inside the window's
        // edges.
        g.drawRect (0, 0, width, height, focusRingWidth);
    }
};
} // namespace

std::unique_ptr<juce::FocusOutline> CreateFocusRing()
{
    return std::make_unique<juce::FocusOutline> (std::make_unique<RingProperties>());
}

void ShowsKeyboardFocus (juce::Component& control)
{
    control.setWantsKeyboardFocus (true);
    control.setHasFocusOutline (true);
}
