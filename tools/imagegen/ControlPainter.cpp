/*
 * Paints the three control pictures: a knob filmstrip, a lamp and a power switch, each on a fresh
 * transparent ARGB image. The strip calls the local PaintKnob once per frame and moves the origin
 * down one knobSize square each time. Each frame's angle comes from PanelLayout::KnobAngle, the
 * same function the front plate uses for its seat ticks. The lamp and the switch both start with
 * PaintHelpers::RoundBezel and build their lens or cap inside the radius it returns, so the on and
 * off states of each share one outline.
 */
#include "ControlPainter.h"

#include "PaintHelpers.h"
#include "PanelLayout.h"

using namespace PaintHelpers;

namespace
{
// Side of one knob frame in pixels. The strip is this wide and 180 frames of it tall, 45000
// pixels.
constexpr int knobSize = 250;

// Vertical gradient from the top colour at the area's top edge to the bottom colour at its bottom
// edge. It never turns with the knob, so the light stays fixed above.
juce::ColourGradient TopLit (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    return juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false);
}

/** One knob frame centred in a knobSize square; angle clockwise from "up". The light comes from
    above and stays put while the knurl and the pointer turn. */
void PaintKnob (juce::Graphics& g, float angle)
{
    const juce::Point<float> centre { 0.5f * knobSize, 0.5f * knobSize };
    constexpr float skirt = 110.0f, cap = 84.0f;

    // Drop shadow moved 4 px down. It is solid to radius 104 and fades out by 121 at 0.55 alpha,
    // so it shows just past the 110 px skirt.
    SoftDisc (g, centre.translated (0.0f, 4.0f), 104.0f, 121.0f, 0.55f);

    g.setGradientFill (TopLit (Disc (centre, skirt), juce::Colour (0xff42474d), juce::Colour (0xff141619)));
    g.fillEllipse (Disc (centre, skirt));

    {
        // Knurled grip: grooves cut into the skirt, each with a lit ridge beside it.
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path skirtPath;
        skirtPath.addEllipse (Disc (centre, skirt));
        // The clip makes the grooves, drawn from radius 94 out to 112, end exactly on the skirt's
        // edge.
        g.reduceClipRegion (skirtPath);
        constexpr int grooves = 36;

        for (int i = 0; i < grooves; ++i)
        {
            // 36 grooves 10 degrees apart, all offset by angle so the knurl turns with the
            // pointer. The ridge sits 0.035 radians, about 2 degrees, clockwise of its groove.
            const auto a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) grooves;
            g.setColour (juce::Colour (0xff0d0f11));
            g.drawLine ({ centre.getPointOnCircumference (cap + 10.0f, a), centre.getPointOnCircumference (skirt + 2.0f, a) }, 3.4f);
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.drawLine ({ centre.getPointOnCircumference (cap + 10.0f, a + 0.035f), centre.getPointOnCircumference (skirt + 2.0f, a + 0.035f) }, 1.4f);
        }
    }

    // Shoulder between skirt and cap, then the cap with its rim.
    g.setGradientFill (TopLit (Disc (centre, cap + 8.0f), juce::Colour (0xff1b1e21), juce::Colour (0xff3a3f44)));
    // The shoulder ring (radius 92) is shaded dark at the top and light at the bottom, the reverse
    // of the skirt and the cap.
    g.fillEllipse (Disc (centre, cap + 8.0f));
    g.setGradientFill (TopLit (Disc (centre, cap), juce::Colour (0xff50565d), juce::Colour (0xff24282c)));
    g.fillEllipse (Disc (centre, cap));
    // The rim uses a brighter top-lit gradient than the cap and is stroked just inside the cap's
    // edge, at radius 83.
    g.setGradientFill (TopLit (Disc (centre, cap), juce::Colour (0xff7a8189), juce::Colour (0xff1a1d20)));
    g.drawEllipse (Disc (centre, cap - 1.0f), 2.0f);

    // The pointer runs from radius 34 out to 104, past the 84 px cap onto the skirt. It is stroked
    // first as an 11 px dark shadow moved 2 px down, then as an 8 px light line on top.
    const juce::Line<float> pointer { centre.getPointOnCircumference (34.0f, angle), centre.getPointOnCircumference (104.0f, angle) };
    juce::Path pointerPath;
    pointerPath.addLineSegment (pointer, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (pointerPath, juce::PathStrokeType (11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), juce::AffineTransform::translation (0.0f, 2.0f));
    g.setColour (juce::Colour (0xfff4f4f2));
    g.strokePath (pointerPath, juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

namespace ControlPainter
{
juce::Image PaintKnobStrip()
{
    auto strip = NewImage (juce::Image::ARGB, knobSize, knobSize * knobFrames);
    juce::Graphics g (strip);

    for (int frame = 0; frame < knobFrames; ++frame)
    {
        // Each frame gets its own saved state. The clip keeps strokes out of neighbouring frames,
        // and setOrigin lets PaintKnob draw in 0 to 250 coordinates. Restoring the state at the
        // end of the loop body keeps the origins from adding up.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * knobSize, knobSize, knobSize);
        g.setOrigin (0, frame * knobSize);
        // Position is frame / 179. Frame 0 gives -135 degrees and frame 179 gives +135. With an
        // even frame count no frame points straight up: frames 89 and 90 sit at about -0.75 and
        // +0.75 degrees.
        PaintKnob (g, PanelLayout::KnobAngle ((float) frame / (float) (knobFrames - 1)));
    }

    return strip;
}

juce::Image PaintLamp (bool lit)
{
    auto image = NewImage (juce::Image::ARGB, 236, 236);
    juce::Graphics g (image);
    const juce::Point<float> centre { 118.0f, 118.0f };
    // A bezel of radius 114 returns 0.8 x 114 = 91.2, the lens radius used below.
    const auto lens = RoundBezel (g, centre, 114.0f);

    // Radial glass gradient. Its centre is 8 px left of and 14 px above the lens centre, and its
    // radius is the distance from there to the lens's right edge, about 100 px, so the hot spot
    // sits upper left.
    juce::ColourGradient glass (lit ? juce::Colour (0xfffff4c8) : juce::Colour (0xff4a3420),
                                centre.translated (-8.0f, -14.0f),
                                lit ? juce::Colour (0xffa84e00) : juce::Colour (0xff120c08),
                                centre.translated (lens, 0.0f),
                                true);
    glass.addColour (0.40, lit ? juce::Colour (0xffffc248) : juce::Colour (0xff33241a));
    glass.addColour (0.80, lit ? juce::Colour (0xfff08800) : juce::Colour (0xff1e150e));
    g.setGradientFill (glass);
    g.fillEllipse (Disc (centre, lens));

    // Fresnel rings of the lens.
    for (float radius = 13.0f; radius < lens; radius += 13.0f)
    {
        // Rings at radius 13, 26 and so on up to 91, seven in all. Each is a 2 px line, light when
        // lit and dark when not, with a fainter 1.5 px companion 2 px further out.
        g.setColour (lit ? juce::Colours::white.withAlpha (0.16f) : juce::Colours::black.withAlpha (0.14f));
        g.drawEllipse (Disc (centre, radius), 2.0f);
        g.setColour (lit ? juce::Colour (0x22803000) : juce::Colours::white.withAlpha (0.04f));
        g.drawEllipse (Disc (centre, radius + 2.0f), 1.5f);
    }

    juce::Path highlight;
    highlight.addEllipse (-34.0f, -17.0f, 68.0f, 34.0f);
    // The 68 x 34 ellipse is tilted 0.6 radians counterclockwise and moved to 34 px left of and 44
    // px above the centre. The gradient fades it out within 34 px of that point.
    highlight.applyTransform (juce::AffineTransform::rotation (-0.6f).translated (centre.translated (-34.0f, -44.0f)));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.55f : 0.30f),
                                             centre.translated (-34.0f, -44.0f),
                                             juce::Colours::white.withAlpha (0.0f),
                                             centre.translated (-34.0f, -10.0f),
                                             true));
    g.fillPath (highlight);
    return image;
}

juce::Image PaintPowerSwitch (bool active)
{
    auto image = NewImage (juce::Image::ARGB, 150, 150);
    juce::Graphics g (image);
    const juce::Point<float> centre { 75.0f, 75.0f };
    // A bezel of 73 returns 58.4, and 2 px less gives a 56.4 px cap. That leaves a wider dark gap
    // than the lamp's.
    const auto cap = RoundBezel (g, centre, 73.0f) - 2.0f;

    g.setGradientFill (TopLit (Disc (centre, cap), juce::Colour (0xff4a5056), juce::Colour (0xff1c1f22)));
    g.fillEllipse (Disc (centre, cap));

    const auto lit = juce::Colour (0xff5fe3f2);
    const auto unlit = juce::Colour (0xff565c62);

    juce::Path ring;
    ring.addEllipse (Disc (centre, cap - 6.0f));
    juce::Path symbol;
    // The power symbol is an arc of radius 21, centred 2 px low, with a gap of 0.72 radians on
    // each side of twelve o'clock. A vertical bar from 26 to 4 px above the centre runs through
    // that gap.
    symbol.addCentredArc (centre.x, centre.y + 2.0f, 21.0f, 21.0f, 0.0f, 0.72f, juce::MathConstants<float>::twoPi - 0.72f, true);
    symbol.startNewSubPath (centre.x, centre.y - 26.0f);
    symbol.lineTo (centre.x, centre.y - 4.0f);

    const juce::PathStrokeType symbolStroke (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The glow goes down before the crisp strokes below, so the sharp ring and symbol stay on top.
    // The off state instead gets a dark copy of the symbol moved 1 px up and left.
    if (active)
    {
        Glow (g, ring, lit, 9.0f);
        Glow (g, symbol, lit, 18.0f);
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (symbol, symbolStroke, juce::AffineTransform::translation (-1.0f, -1.0f));
    }

    g.setColour (active ? lit : unlit.darker (0.4f));
    g.strokePath (ring, juce::PathStrokeType (2.5f));
    g.setColour (active ? lit.brighter (0.5f) : unlit);
    g.strokePath (symbol, symbolStroke);
    return image;
}
} // namespace ControlPainter
