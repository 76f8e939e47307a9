#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The ring's colour and width. */
inline constexpr juce::uint32 focusRingColour = 0xff1e6fd9;
inline constexpr int focusRingWidth = 2;

/** The solid ring drawn around the control that has the keyboard focus: 2 pixels along the
    control's edge, over the control (outside it, a neighbour or the parent's edge could hide
    it), in a blue that stands out on the light and the dark windows of the plug-in alike
    (the framework's own ring is a faint yellow). Message thread. */
std::unique_ptr<juce::FocusOutline> CreateFocusRing();

/** Lets Tab reach a control and shows the ring while it has the keyboard focus (drawn by a
    FocusRingLookAndFeel in effect for the control). Message thread. */
void ShowsKeyboardFocus (juce::Component& control);

/** The framework look and feel Base, with CreateFocusRing as its focus outline. Set on a
    window (or a page), so every control in it that ShowsKeyboardFocus draws the ring.
    Message thread. */
template <typename Base>
class FocusRingLookAndFeel : public Base
{
public:
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override
    {
        return CreateFocusRing();
    }
};
