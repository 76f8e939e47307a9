/*
 * Small drawing pieces shared by the painters: geometry (Disc), blank images, a grey metal
 * gradient and four routines that stack shadow, metal and recess layers. RoundBezel and Screw
 * build on Disc, MetalGradient and SoftDisc. Every routine paints straight into the Graphics it is
 * given, in that context's current units.
 */
#include "PaintHelpers.h"

namespace PaintHelpers
{
juce::Rectangle<float> Disc (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

juce::Image NewImage (juce::Image::PixelFormat format, int width, int height)
{
    // A software image, so that drawing never depends on a native renderer.
    return juce::Image (format, width, height, true, juce::SoftwareImageType());
}

juce::ColourGradient MetalGradient (juce::Rectangle<float> area, float brightness)
{
    const auto shade = [brightness] (float level) {
        // Each shade is a grey level scaled by brightness and clamped to 0 to 1. At brightness
        // 0.85, the top shade 0.92 becomes 0.782.
        return juce::Colour::greyLevel (juce::jlimit (0.0f, 1.0f, level * brightness)).withMultipliedSaturation (0.0f);
    };

    juce::ColourGradient gradient (shade (0.92f), area.getX(), area.getY(), shade (0.30f), area.getX(), area.getBottom(), false);
    // The stops at 0.45 and 0.55 drop from 0.62 to 0.50 within a tenth of the height, a quicker
    // step across the middle than above or below it.
    gradient.addColour (0.45, shade (0.62f));
    gradient.addColour (0.55, shade (0.50f));
    return gradient;
}

void SoftDisc (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, float alpha)
{
    juce::ColourGradient falloff (juce::Colours::black.withAlpha (alpha), centre, juce::Colours::transparentBlack, centre.translated (outerRadius, 0.0f), true);
    // Alpha stays full up to innerRadius / outerRadius of the way out, then fades to transparent.
    // With 104 and 121 the stop falls at about 0.86.
    falloff.addColour (innerRadius / outerRadius, juce::Colours::black.withAlpha (alpha));
    g.setGradientFill (falloff);
    g.fillEllipse (Disc (centre, outerRadius));
}

void Screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angleRadians)
{
    const auto head = Disc (centre, radius);
    // The shadow sits 15 percent of the radius below the head. It is solid to the head's edge and
    // fades out by 1.35 radii.
    SoftDisc (g, centre.translated (0.0f, radius * 0.15f), radius, radius * 1.35f, 0.6f);
    g.setGradientFill (MetalGradient (head, 0.85f));
    g.fillEllipse (head);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (head.reduced (radius * 0.04f), radius * 0.08f);

    juce::Path cross;
    // Two bars 1.24 radii long and 0.26 wide, centred on the origin, so the rotation turns them
    // about their middle before they move onto the screw.
    cross.addRectangle (-radius * 0.62f, -radius * 0.13f, radius * 1.24f, radius * 0.26f);
    cross.addRectangle (-radius * 0.13f, -radius * 0.62f, radius * 0.26f, radius * 1.24f);
    g.setColour (juce::Colour (0xff1a1c1f));
    g.fillPath (cross, juce::AffineTransform::rotation (angleRadians).translated (centre));
}

float RoundBezel (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto disc = [centre] (float r) { return Disc (centre, r); };

    g.setGradientFill (MetalGradient (disc (radius), 1.0f));
    g.fillEllipse (disc (radius));

    // The chamfer faces the other way: dark at the top, lit at the bottom.
    const auto chamfer = disc (radius * 0.9f);
    juce::ColourGradient inner (juce::Colour (0xff2e3236), chamfer.getX(), chamfer.getY(), juce::Colour (0xffc9ced2), chamfer.getX(), chamfer.getBottom(), false);
    g.setGradientFill (inner);
    g.fillEllipse (chamfer);

    g.setColour (Palette::recess);
    g.fillEllipse (disc (radius * 0.83f));
    // Layers sit at 1.0, 0.9 and 0.83 of the radius. Returning 0.80 leaves a dark gap 0.03 radii
    // wide around whatever is drawn inside. With radius 114 the return is 91.2.
    return radius * 0.80f;
}

void Glow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowWidth)
{
    constexpr int steps = 6;

    // Six strokes from widest to narrowest at 0.10 alpha each. The outer rim is covered once and
    // the middle of the line six times, about 0.47 alpha, since 1 - 0.9^6 is about 0.47.
    for (int i = steps; i > 0; --i)
    {
        const auto width = glowWidth * (float) i / (float) steps;
        g.setColour (colour.withAlpha (0.10f));
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace PaintHelpers
