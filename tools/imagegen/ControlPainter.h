#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pictures of the controls that stand on the front plate. Each is transparent outside its
    round body, so the plate's seat shows around it. */
namespace ControlPainter
{
/** Frames in the knob filmstrip; frame i shows the knob at position i / (knobFrames - 1). */
constexpr int knobFrames = 180;

/** Knob filmstrip, 250 x 45000: knobFrames square frames top to bottom, the pointer turning
    evenly from minimum (frame 0, lower left) to maximum (last frame, lower right). */
juce::Image PaintKnobStrip();

/** Lamp, 236 x 236: a lens in a polished bezel, glowing amber when lit, dark when not. Both
    states have the same outline. */
juce::Image PaintLamp (bool lit);

/** Power switch, 150 x 150: a round push button with the power symbol, lit when the plug-in is
    active, dark when it is switched off. Both states have the same outline. */
juce::Image PaintPowerSwitch (bool active);
} // namespace ControlPainter
