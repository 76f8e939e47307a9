#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the editor puts things on its main page, in base pixels (the editor is 800 x 145 at
    size 0 and scales every value by the same factor). The pictures are drawn in these units and
    mapped onto their own pixel grids, so that seats, labels and windows land under the
    components that the editor lays over them. The values mirror the product profile's knob,
    button and meter rectangles and the editor's layout. */
namespace PanelLayout
{
/** The main page: the front plate is stretched over exactly this area. */
constexpr float editorWidth = 800.0f;
constexpr float editorHeight = 145.0f;

/** A device knob with its engraved label. */
struct KnobPlace
{
    juce::Rectangle<float> bounds;
    const char* label;
};

/** Knobs 0 to 5 as the editor lays them out (pre-delay, density, mix, input, size, decay). */
inline const std::array<KnobPlace, 6> knobs { {
    { { 163.0f, 10.0f, 60.0f, 60.0f }, "PRE DELAY" },
    { { 272.0f, 10.0f, 60.0f, 60.0f }, "DENSITY" },
    { { 382.0f, 10.0f, 60.0f, 60.0f }, "MIX" },
    { { 108.0f, 74.0f, 60.0f, 60.0f }, "INPUT" },
    { { 217.0f, 74.0f, 60.0f, 60.0f }, "SIZE" },
    { { 327.0f, 74.0f, 60.0f, 60.0f }, "DECAY" },
} };

inline const juce::Rectangle<float> lamp { 48.0f, 20.0f, 60.0f, 60.0f };
inline const juce::Rectangle<float> powerSwitch { 677.0f, 96.0f, 45.0f, 45.0f };
inline const juce::Rectangle<float> presetsButton { 745.0f, 5.0f, 50.0f, 15.0f };

/** The clip LED paints a dot of radius 5 around this centre. */
inline const juce::Point<float> clipLedCentre { 467.5f, 110.5f };

/** The round meter's face fills this rectangle; the frame picture lies over it. */
inline const juce::Rectangle<float> roundMeter { 483.0f, 28.0f, 155.0f, 90.0f };

/** The frame component: its picture is stretched over this rectangle (the editor clips it). */
inline const juce::Rectangle<float> frame { 160.0f, 1.0f, 800.0f, 219.0f };

/** The meter draws its rings around the centre of its face: the inner set up to this diameter,
    the outer set from there up to twice it (face units, 155 across). */
constexpr float meterInnerDiameter = 30.0f;

/** Knobs turn over this sweep, centred on "up", from minimum (left) to maximum (right). */
constexpr float knobSweepDegrees = 270.0f;

/** Angle in radians, clockwise from "up", of a knob at position 0 to 1. */
inline float KnobAngle (float position)
{
    return juce::degreesToRadians (knobSweepDegrees * (position - 0.5f));
}
} // namespace PanelLayout
