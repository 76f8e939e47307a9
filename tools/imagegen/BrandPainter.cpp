/*
 * Paints the plug-in's images in code with JUCE graphics: a strip of load-animation frames, a sad
 * smiley, a large preset background, a wordmark logo and a folder icon. Each public painter
 * creates a new image of fixed size, draws into it and returns it, and none keeps state between
 * calls. The cloud outline is shared by the animation and the background. The wordmark's lettering
 * is drawn by StrokeFont rather than a system font.
 */
#include "BrandPainter.h"

#include "PaintHelpers.h"
#include "StrokeFont.h"

using namespace PaintHelpers;

namespace
{
/** The product's cloud: three puffs on a flat base, 160 x 100 units around (0, 0). */
juce::Path CloudShape()
{
    // Three ellipses and a rounded base rectangle are added to one path, so where they overlap the
    // fill forms one solid cloud.
    juce::Path cloud;
    cloud.addEllipse (Disc ({ -38.0f, 8.0f }, 36.0f));
    cloud.addEllipse (Disc ({ 8.0f, -14.0f }, 50.0f));
    cloud.addEllipse (Disc ({ 50.0f, 14.0f }, 30.0f));
    cloud.addRoundedRectangle (-72.0f, 8.0f, 152.0f, 36.0f, 18.0f);
    return cloud;
}

/** Level bars inside the cloud: the reverb the cloud stands for. */
void CloudBars (juce::Graphics& g, juce::Point<float> centre, float scale, juce::Colour colour)
{
    // Five bars are centred 16 units apart, at x offsets from -32 to +32 and 8 units below the
    // centre, so the middle bar is the tallest; every size is multiplied by scale.
    const float heights[] = { 16.0f, 32.0f, 46.0f, 28.0f, 14.0f };
    g.setColour (colour);

    for (int i = 0; i < 5; ++i)
    {
        const auto bar = juce::Rectangle<float> (9.0f * scale, heights[i] * scale)
                             .withCentre (centre.translated ((float) (i - 2) * 16.0f * scale, 8.0f * scale));
        g.fillRoundedRectangle (bar, 4.5f * scale);
    }
}

void PaintLogoFrame (juce::Graphics& g, float phase)
{
    const juce::Point<float> centre { 150.0f, 150.0f };
    g.setColour (Palette::slate);
    g.fillPath (CloudShape(), juce::AffineTransform::translation (centre));
    CloudBars (g, centre, 1.0f, juce::Colours::white);

    // A ring of lights with a bright head running clockwise; phase 0 to 1 is one turn.
    constexpr int lights = 18;
    const auto twoPi = juce::MathConstants<float>::twoPi;

    for (int i = 0; i < lights; ++i)
    {
        const auto at = twoPi * (float) i / (float) lights;
        // lag is how far, as a fraction of a turn, light i trails the head; adding two turns keeps
        // the fmod argument positive. At phase 0, light 0 has lag 0 and strength 1, light 17 has
        // lag 1/18 and strength (17/18)^3 ≈ 0.84, and light 1 has lag 17/18 and strength ≈ 0.0002,
        // so the tail fades behind the head.
        const auto lag = std::fmod (phase * twoPi - at + 2.0f * twoPi, twoPi) / twoPi;
        const auto strength = std::pow (1.0f - lag, 3.0f);
        // Strength moves the alpha from 0.18 up to 1 and the disc size from 4.5 up to 7.5.
        g.setColour (Palette::orange.withAlpha (0.18f + 0.82f * strength));
        g.fillEllipse (Disc (centre.getPointOnCircumference (128.0f, at), 4.5f + 3.0f * strength));
    }
}
} // namespace

namespace BrandPainter
{
juce::Image PaintLoadAnimation()
{
    constexpr int size = 300;
    // All frames sit in one image, stacked vertically, with frame n in rows n * 300 to n * 300 +
    // 299.
    auto strip = NewImage (juce::Image::ARGB, size, size * logoFrames);
    juce::Graphics g (strip);

    for (int frame = 0; frame < logoFrames; ++frame)
    {
        // Each frame is clipped to its own square and shifted so PaintLogoFrame draws in 0 to 300
        // coordinates; the saved state restores clip and origin before the next frame. Phase runs
        // up to one step short of a full turn, so the strip loops without repeating its first
        // frame.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * size, size, size);
        g.setOrigin (0, frame * size);
        PaintLogoFrame (g, (float) frame / (float) logoFrames);
    }

    return strip;
}

juce::Image PaintSadSmiley()
{
    auto image = NewImage (juce::Image::ARGB, 300, 300);
    juce::Graphics g (image);
    const juce::Point<float> centre { 150.0f, 150.0f };

    g.setColour (juce::Colour (0xffeef1f3));
    g.fillEllipse (Disc (centre, 140.0f));
    g.setColour (Palette::slate);
    g.drawEllipse (Disc (centre, 140.0f), 10.0f);

    g.fillEllipse (juce::Rectangle<float> (24.0f, 36.0f).withCentre ({ 105.0f, 128.0f }));
    g.fillEllipse (juce::Rectangle<float> (24.0f, 36.0f).withCentre ({ 195.0f, 128.0f }));

    const juce::PathStrokeType line (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path brows;
    // Thickness 0 adds bare line segments; their width comes from stroking them with line.
    brows.addLineSegment ({ 78.0f, 90.0f, 122.0f, 78.0f }, 0.0f);
    brows.addLineSegment ({ 178.0f, 78.0f, 222.0f, 90.0f }, 0.0f);
    g.strokePath (brows, line);

    juce::Path mouth;
    mouth.startNewSubPath (96.0f, 228.0f);
    mouth.quadraticTo (150.0f, 172.0f, 204.0f, 228.0f);
    g.strokePath (mouth, line);

    juce::Path tear;
    // Three cubic curves run from the tip at (212, 152) down to a round bottom near y 196 and back
    // to the tip, forming a drop.
    tear.startNewSubPath (212.0f, 152.0f);
    tear.cubicTo (224.0f, 172.0f, 228.0f, 180.0f, 228.0f, 186.0f);
    tear.cubicTo (228.0f, 196.0f, 196.0f, 196.0f, 196.0f, 186.0f);
    tear.cubicTo (196.0f, 180.0f, 200.0f, 172.0f, 212.0f, 152.0f);
    tear.closeSubPath();
    g.setColour (juce::Colour (0xff2aa7bd));
    g.fillPath (tear);
    return image;
}

juce::Image PaintPresetBackground()
{
    auto image = NewImage (juce::Image::RGB, 2560, 1600);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f)); // the page stretches it over 1280 x 800

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0e3a69), 0.0f, 0.0f, juce::Colour (0xff03142a), 0.0f, 800.0f, false));
    g.fillAll();

    const struct
    {
        juce::Point<float> centre;
        float radius;
        juce::Colour colour;
    } glows[] = {
        { { 1010.0f, 110.0f }, 560.0f, juce::Colour (0x661b74b8) },
        { { 180.0f, 640.0f }, 480.0f, juce::Colour (0x440e4f86) },
        { { 520.0f, 40.0f }, 300.0f, juce::Colour (0x2a2a8ac8) },
    };

    for (const auto& glow : glows)
    {
        // A radial gradient runs from full colour at the centre to transparent at the radius, so
        // each glow fades out before the edge of its ellipse.
        g.setGradientFill (juce::ColourGradient (glow.colour, glow.centre, glow.colour.withAlpha ((juce::uint8) 0), glow.centre.translated (glow.radius, 0.0f), true));
        g.fillEllipse (Disc (glow.centre, glow.radius));
    }

    const struct
    {
        juce::Point<float> at;
        float scale;
    } clouds[] = { { { 300.0f, 90.0f }, 1.6f }, { { 1120.0f, 420.0f }, 2.6f }, { { 640.0f, 650.0f }, 2.0f } };

    g.setColour (juce::Colours::white.withAlpha (0.045f));

    for (const auto& cloud : clouds)
        g.fillPath (CloudShape(), juce::AffineTransform::scale (cloud.scale).translated (cloud.at));

    // Wave lines, like a slow decay drawn across the page.
    for (int k = 0; k < 14; ++k)
    {
        juce::Path wave;
        // Fourteen waves start 52 units apart from y 60. Each is sampled every 8 units across 1280
        // as the sum of two sines, 18 and 7 units high, shifted by k so no two lines match; at k 0
        // and x 0 the wave starts at y 60.
        const auto y0 = 60.0f + 52.0f * (float) k;

        for (float x = 0.0f; x <= 1280.0f; x += 8.0f)
        {
            const auto y = y0 + 18.0f * std::sin (x / 130.0f + 0.6f * (float) k) + 7.0f * std::sin (x / 47.0f + (float) k);
            // The first sample starts the subpath and every later sample extends it.
            x == 0.0f ? wave.startNewSubPath (x, y) : wave.lineTo (x, y);
        }

        // The alpha cycles through 0.06, 0.07 and 0.08 from one line to the next.
        g.setColour (juce::Colour (0xff8fd0ff).withAlpha (0.06f + 0.01f * (float) (k % 3)));
        g.strokePath (wave, juce::PathStrokeType (1.2f));
    }

    return image;
}

juce::Image PaintLogo()
{
    auto image = NewImage (juce::Image::ARGB, 230, 80);
    juce::Graphics g (image);

    // The mark: a ring with sound spreading from a point.
    const juce::Point<float> mark { 38.0f, 40.0f };
    g.setColour (Palette::tealLight);
    g.drawEllipse (Disc (mark, 28.0f), 3.5f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (Disc (mark.translated (-12.0f, 0.0f), 3.5f));

    for (auto radius : { 9.0f, 16.0f, 23.0f })
    {
        juce::Path arc;
        // The arcs span 0.55 to pi - 0.55 radians, with JUCE angles measured clockwise from twelve
        // o'clock, so the sound arcs open to the right of the dot.
        arc.addCentredArc (mark.x - 12.0f, mark.y, radius, radius, 0.0f, 0.55f, juce::MathConstants<float>::pi - 0.55f, true);
        g.strokePath (arc, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    constexpr float left = 80.0f;
    // Both lines are centred on the middle of the upper line's width, so that line starts at x 80
    // and the smaller line sits centred beneath it.
    const auto nameWidth = StrokeFont::TextWidth ("BRENKOW", 22.0f);
    g.setColour (juce::Colours::white);
    StrokeFont::DrawCentred (g, "BRENKOW", { left + 0.5f * nameWidth, 31.0f }, 22.0f, 0.16f);
    g.setColour (Palette::tealLight);
    StrokeFont::DrawCentred (g, "TONWERKSTATT", { left + 0.5f * nameWidth, 56.0f }, 9.0f, 0.17f);
    return image;
}

juce::Image PaintFolderIcon()
{
    auto image = NewImage (juce::Image::ARGB, 1600, 1600);
    juce::Graphics g (image);

    juce::Path back;
    // The body and the raised tab are added to one path and filled in a single colour.
    back.addRoundedRectangle (160.0f, 330.0f, 1280.0f, 1000.0f, 80.0f);
    back.addRoundedRectangle (160.0f, 250.0f, 540.0f, 220.0f, 70.0f);
    g.setColour (juce::Colour (0xffc98a1e));
    g.fillPath (back);

    g.setColour (juce::Colour (0xfffff3d6));
    // A pale sheet is drawn between back and front, showing above the front panel's top edge.
    g.fillRoundedRectangle (230.0f, 420.0f, 1140.0f, 300.0f, 30.0f);

    const juce::Rectangle<float> front { 160.0f, 520.0f, 1280.0f, 810.0f };
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd36e), 0.0f, front.getY(), juce::Colour (0xfff0a232), 0.0f, front.getBottom(), false));
    g.fillRoundedRectangle (front, 80.0f);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // A translucent highlight strip runs along the front's top edge, inset 60 units at each side.
    g.fillRoundedRectangle (front.getX() + 60.0f, front.getY() + 28.0f, front.getWidth() - 120.0f, 18.0f, 9.0f);
    return image;
}
} // namespace BrandPainter
