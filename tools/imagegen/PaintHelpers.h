#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours and small drawing pieces that several pictures share, so that the front plate, the
    controls and the meter read as parts of one device. */
namespace PaintHelpers
{
namespace Palette
{
const juce::Colour plateTop { 0xff2a2f34 };
const juce::Colour plateBottom { 0xff1c1f23 };
const juce::Colour engraving { 0xffd5d9dd };
const juce::Colour engravingDim { 0xff8c959d };
const juce::Colour recess { 0xff0c0e10 };
const juce::Colour orange { 0xfff48200 }; // the round meter's inner rings
const juce::Colour teal { 0xff17788b };   // the round meter's outer rings
const juce::Colour tealLight { 0xff6cc9d8 };
const juce::Colour slate { 0xff323e44 };
} // namespace Palette

/** The square around a circle: the bounds to fill or stroke it with. */
juce::Rectangle<float> Disc (juce::Point<float> centre, float radius);

/** A blank picture of the given size: transparent for ARGB, black for RGB. */
juce::Image NewImage (juce::Image::PixelFormat format, int width, int height);

/** Metal gradient lit from above, for bezels and rims; brightness scales every shade. */
juce::ColourGradient MetalGradient (juce::Rectangle<float> area, float brightness);

/** Fills a disc with a soft, shadow-coloured falloff from innerRadius (full alpha) to outerRadius. */
void SoftDisc (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, float alpha);

/** A round-headed screw with a cross recess, turned by angleRadians. */
void Screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angleRadians);

/** Adds a round bezel (polished ring, chamfer, dark gap) of outer radius r and returns the radius
    left inside the gap, where the lens or cap goes. */
float RoundBezel (juce::Graphics& g, juce::Point<float> centre, float radius);

/** Spreads a soft glow of colour along the lines of path, glowWidth across at its widest. */
void Glow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowWidth);
} // namespace PaintHelpers
