/*
 * Paints the three main-page pictures. PaintFrontPlate fills an opaque plate and roughens it with
 * BrushGrain. It then draws every seat, engraving, recess and screw in editor units through a
 * scale transform, so each lands where PanelLayout places its component. PaintFrame draws the
 * metal bezel around the round meter on a transparent image, with a cleared hole where the meter
 * shows. PaintMeterFace draws the meter's opaque scope face in its own 155 x 90 units. All the
 * local helpers are called from PaintFrontPlate and so draw in editor units.
 */
#include "PanelPainter.h"

#include "PaintHelpers.h"
#include "PanelLayout.h"
#include "StrokeFont.h"

using namespace PaintHelpers;

namespace
{
// The plate has 2853 / 800 (about 3.57) pixels per editor unit across and 521 / 145 (about 3.59)
// down, so the two directions scale almost but not exactly alike.
constexpr int plateWidth = 2853;
constexpr int plateHeight = 521;

/** Fine horizontal grain of brushed aluminium, added to an opaque picture's pixels. Deterministic:
    the same seed gives the same grain on every run. */
void BrushGrain (juce::Image& image, float strength)
{
    // Fixed seed, so repeated runs give identical pixels.
    juce::Random random (0x4b5744);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        // Each row gets its own brightness and two long, slow streaks.
        const auto rowLevel = (random.nextFloat() - 0.5f) * strength;
        const auto phase1 = random.nextFloat() * juce::MathConstants<float>::twoPi;
        const auto phase2 = random.nextFloat() * juce::MathConstants<float>::twoPi;

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto fx = (float) x / (float) pixels.width;
            // The two sines run through 7 and 23 radians across the full row, and their product
            // gives a slowly varying streak.
            const auto streak = 0.35f * strength * (std::sin (fx * 7.0f + phase1) * std::sin (fx * 23.0f + phase2));
            // With strength 5, the row level lies within ±2.5 and the streak within ±1.75, so
            // delta rounds to at most 4 levels either way.
            const auto delta = juce::roundToInt (rowLevel + streak);
            auto colour = pixels.getPixelColour (x, y);
            const auto shift = [delta] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) c + delta); };
            // The colour is rebuilt from red, green and blue only, so it is written opaque. The
            // plate is an RGB image.
            pixels.setPixelColour (x, y, juce::Colour (shift (colour.getRed()), shift (colour.getGreen()), shift (colour.getBlue())));
        }
    }
}

/** Engraved line from a to b: dark lip and filled groove, like the lettering. */
void EngravedLine (juce::Graphics& g, juce::Line<float> line, float width, juce::Colour fill)
{
    const auto lip = width * 0.35f;
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The dark copy sits 0.35 widths up and to the left. The fill line drawn over it leaves only a
    // thin dark edge on that side.
    g.drawLine (juce::Line<float> (line.getStart().translated (-lip, -lip), line.getEnd().translated (-lip, -lip)), width);
    g.setColour (fill);
    g.drawLine (line, width);
}

/** The seat of a knob: shadow ring where the knob stands, scale ticks from minimum to maximum
    and the knob's name in the gap under it. */
void KnobSeat (juce::Graphics& g, const PanelLayout::KnobPlace& knob)
{
    const auto centre = knob.bounds.getCentre();
    // Shadow ring around the 30-unit knob: solid to 27, fading out by 30.5, moved 0.8 down.
    SoftDisc (g, centre.translated (0.0f, 0.8f), 27.0f, 30.5f, 0.85f);

    constexpr int ticks = 11;

    for (int i = 0; i < ticks; ++i)
    {
        const auto major = i == 0 || i == ticks / 2 || i == ticks - 1;
        // Eleven ticks 27 degrees apart over the 270-degree sweep. The majors at i = 0, 5 and 10
        // mark minimum, centre and maximum at -135, 0 and +135 degrees.
        const auto angle = PanelLayout::KnobAngle ((float) i / (float) (ticks - 1));
        const auto inner = centre.getPointOnCircumference (30.8f, angle);
        // Ticks start just outside the shadow at 30.8. Majors reach 34.2 and minors 33.0.
        const auto outer = centre.getPointOnCircumference (major ? 34.2f : 33.0f, angle);
        EngravedLine (g, { inner, outer }, major ? 0.9f : 0.65f, major ? Palette::engraving : Palette::engravingDim);
    }

    // The label sits 34.6 below the centre, in the 90-degree gap the sweep leaves at the bottom.
    StrokeFont::DrawEngraved (g, knob.label, centre.translated (0.0f, 34.6f), 4.6f, Palette::engraving);
}

/** The seat of a round part that stands on the plate (lamp, power switch): a soft shadow ring. */
void RoundSeat (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto radius = 0.5f * bounds.getWidth();
    // For the 60-wide lamp the ring is solid to 27.6 and gone by 31.8. For the 45-wide power
    // switch the same values are 20.7 and 23.85.
    SoftDisc (g, bounds.getCentre().translated (0.0f, 0.7f), radius * 0.92f, radius * 1.06f, 0.85f);
}

void ClipLedSeat (juce::Graphics& g)
{
    const auto centre = PanelLayout::clipLedCentre;
    // A metal ring of radius 6.6, then a 5.6 recess and a 4.6 lens. The LED's dot of radius 5
    // covers the lens and part of the dark gap but not the ring.
    g.setGradientFill (MetalGradient (Disc (centre, 6.6f), 0.55f));
    g.fillEllipse (Disc (centre, 6.6f));
    g.setColour (Palette::recess);
    g.fillEllipse (Disc (centre, 5.6f));

    // The unlit lens: the LED's red dot covers it when the device clips.
    juce::ColourGradient lens (juce::Colour (0xff5a1714), centre.translated (-1.2f, -1.2f), juce::Colour (0xff250807), centre.translated (4.5f, 4.5f), true);
    g.setGradientFill (lens);
    g.fillEllipse (Disc (centre, 4.6f));
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    // Small white spot up and left of the centre, the lens highlight.
    g.fillEllipse (Disc (centre.translated (-1.5f, -1.6f), 1.1f));

    StrokeFont::DrawEngraved (g, "CLIP", centre.translated (0.0f, 11.5f), 3.4f, Palette::engravingDim);
}

void PresetsButtonRecess (juce::Graphics& g)
{
    const auto area = PanelLayout::presetsButton.expanded (1.6f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // A faint light line just outside the recess, moved 0.3 down and right. The recess drawn next
    // covers its inner side, so only a thin edge shows, most at the lower right.
    g.drawRoundedRectangle (area.expanded (0.6f).translated (0.3f, 0.3f), 2.5f, 0.6f);
    g.setColour (Palette::recess);
    g.fillRoundedRectangle (area, 2.2f);
}

void MeterRecess (juce::Graphics& g)
{
    g.setColour (Palette::recess);
    // Recess colour reaching one unit beyond the meter rectangle on every side.
    g.fillRect (PanelLayout::roundMeter.expanded (1.0f));
}

void Branding (juce::Graphics& g)
{
    // Title, a thin orange rule 94 units wide and the maker line below, all centred on x 721.
    constexpr float centreX = 721.0f;
    StrokeFont::DrawEngraved (g, "KLANGWOLKENDECKE", { centreX, 42.0f }, 6.4f, Palette::engraving, 0.15f);

    g.setColour (Palette::orange);
    g.fillRect (juce::Rectangle<float> (centreX - 47.0f, 50.0f, 94.0f, 0.7f));

    StrokeFont::DrawEngraved (g, "BRENKOW TONWERKSTATT", { centreX, 56.8f }, 3.2f, Palette::engravingDim);
}

void PlateEdges (juce::Graphics& g)
{
    using PanelLayout::editorHeight;
    using PanelLayout::editorWidth;
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // Light strips run along the top and left edges, dark ones along the bottom and right. They
    // are drawn in editor units, so 0.8 units is about 2.9 pixels.
    g.fillRect (0.0f, 0.0f, editorWidth, 0.8f);
    g.fillRect (0.0f, 0.0f, 0.6f, editorHeight);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (0.0f, editorHeight - 0.8f, editorWidth, 0.8f);
    g.fillRect (editorWidth - 0.6f, 0.0f, 0.6f, editorHeight);
}

void Dividers (juce::Graphics& g)
{
    const auto groove = [&g] (float x) {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (x - 0.35f, 12.0f, 0.5f, 121.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (x + 0.15f, 12.0f, 0.4f, 121.0f);
    };
    // x 454 lies between the MIX knob's right edge (442) and the clip LED ring's left edge (about
    // 460.9). x 656 lies between the meter's right edge (638) and the power switch (677).
    groove (454.0f);
    groove (656.0f);
}
} // namespace

namespace PanelPainter
{
juce::Image PaintFrontPlate()
{
    auto image = NewImage (juce::Image::RGB, plateWidth, plateHeight);

    {
        // This first context lives only inside the block, so the gradient is finished before
        // BrushGrain works on the pixels directly. The grain then lies under everything drawn
        // afterwards.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (Palette::plateTop, 0.0f, 0.0f, Palette::plateBottom, 0.0f, (float) plateHeight, false));
        g.fillAll();
    }

    BrushGrain (image, 5.0f);

    juce::Graphics g (image);
    // From here on every coordinate is in editor units.
    g.addTransform (juce::AffineTransform::scale ((float) plateWidth / PanelLayout::editorWidth,
                                                  (float) plateHeight / PanelLayout::editorHeight));

    PlateEdges (g);
    Dividers (g);

    for (const auto& knob : PanelLayout::knobs)
        KnobSeat (g, knob);

    RoundSeat (g, PanelLayout::lamp);
    StrokeFont::DrawEngraved (g, "LAMP", PanelLayout::lamp.getCentre().translated (0.0f, 35.0f), 4.2f, Palette::engraving);

    RoundSeat (g, PanelLayout::powerSwitch);
    StrokeFont::DrawEngraved (g, "POWER", PanelLayout::powerSwitch.getCentre().translated (0.0f, -29.0f), 4.0f, Palette::engraving);

    ClipLedSeat (g);
    PresetsButtonRecess (g);
    MeterRecess (g);
    Branding (g);

    // The top right screw sits at y 36. The corner spot (791, 9) lies inside the presets button,
    // which spans x 745 to 795 and y 5 to 20.
    const std::pair<juce::Point<float>, float> screws[] = {
        { { 9.0f, 9.0f }, 0.3f },
        { { 9.0f, 136.0f }, 1.1f },
        { { 791.0f, 36.0f }, 0.7f },
        { { 791.0f, 136.0f }, 0.2f },
    };

    for (const auto& [centre, angle] : screws)
        Screw (g, centre, 3.6f, angle);

    return image;
}

juce::Image PaintFrame()
{
    const auto frame = PanelLayout::frame;
    auto image = NewImage (juce::Image::ARGB, 1600, 438);
    juce::Graphics g (image);
    // After moving the origin to (160, 1), frame units map to the 1600 x 438 image at exactly 2
    // pixels each way. The meter's top left (483, 28) lands at pixel (646, 54).
    const auto toPixels = juce::AffineTransform::translation (-frame.getX(), -frame.getY())
                              .scaled ((float) image.getWidth() / frame.getWidth(), (float) image.getHeight() / frame.getHeight());

    const auto window = PanelLayout::roundMeter.reduced (1.0f);
    // The window is one unit inside the meter face and outer is seven units outside it. In frame
    // units the bezel runs from y 21 to 125 and the window from y 29 to 117.
    const auto outer = PanelLayout::roundMeter.expanded (7.0f);

    juce::Path bezel;
    bezel.addRoundedRectangle (outer, 5.0f);
    bezel.addRoundedRectangle (window, 2.0f);
    // Even-odd filling turns the inner rectangle into a hole, so the bezel is only the ring
    // between the two outlines.
    bezel.setUsingNonZeroWinding (false);

    // The shadow is cast in pixels, so the path goes to pixels first.
    juce::Path outline;
    outline.addRoundedRectangle (outer, 5.0f);
    outline.applyTransform (toPixels);
    // Shadow of 0.7 black, blurred over 7 pixels and moved 3 pixels down.
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 7, { 0, 3 }).drawForPath (g, outline);

    // The bezel's shadow must not fall into the window: the meter shows there untouched.
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        // The window maps to pixels 648 to 954 across and 56 to 232 down. The BitmapData goes out
        // of scope before the Graphics draws again.
        const auto hole = window.transformedBy (toPixels).getSmallestIntegerContainer();

        for (int y = hole.getY(); y < hole.getBottom(); ++y)
            for (int x = hole.getX(); x < hole.getRight(); ++x)
                pixels.setPixelColour (x, y, juce::Colours::transparentBlack);
    }

    g.addTransform (toPixels);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454b51), 0.0f, outer.getY(), juce::Colour (0xff181b1e), 0.0f, outer.getBottom(), false));
    g.fillPath (bezel);

    // Lit outer edge, dark lip around the window.
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawRoundedRectangle (outer.reduced (0.4f), 4.6f, 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // The dark lip is stroked half a unit outside the window, over the boundary between the bezel
    // and the cleared hole.
    g.drawRoundedRectangle (window.expanded (0.5f), 2.4f, 1.0f);

    const auto inset = 3.5f;
    const juce::Point<float> screwCentres[] = {
        outer.getTopLeft().translated (inset, inset),
        outer.getTopRight().translated (-inset, inset),
        outer.getBottomLeft().translated (inset, -inset),
        outer.getBottomRight().translated (-inset, -inset),
    };

    // Corner screws of radius 1.9, 3.5 units in from each corner, turned to 0.4, 0.9, 1.4 and 1.9
    // radians.
    for (int i = 0; i < 4; ++i)
        Screw (g, screwCentres[i], 1.9f, 0.4f + 0.5f * (float) i);

    // LEVEL is centred at y 121.5, in the bottom bezel strip between the window's edge at 117 and
    // the outer edge at 125.
    StrokeFont::DrawEngraved (g, "LEVEL", { PanelLayout::roundMeter.getCentreX(), outer.getBottom() - 3.5f }, 3.0f, Palette::engravingDim);
    return image;
}

juce::Image PaintMeterFace()
{
    constexpr float faceWidth = 155.0f, faceHeight = 90.0f;
    auto image = NewImage (juce::Image::RGB, 800, 480);
    juce::Graphics g (image);
    // Face units map to 800 / 155 (about 5.16) pixels across and 480 / 90 (about 5.33) down.
    g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / faceWidth, (float) image.getHeight() / faceHeight));

    const juce::Point<float> centre { faceWidth / 2.0f, faceHeight / 2.0f };
    const auto inner = PanelLayout::meterInnerDiameter / 2.0f;
    // The inner zone has radius 15 and the outer zone reaches 30, both from meterInnerDiameter 30.
    const auto outer = 2.0f * inner;

    // Radial background from the centre. It reaches its dark colour at the distance to the corner
    // (0, 0), about 89.6 units, and all four corners lie at that distance.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2830), centre, juce::Colour (0xff0a0e11), { 0.0f, 0.0f }, true));
    g.fillAll();

    // Scope grid, then the two zones of the rings in their own faint colours.
    g.setColour (juce::Colour (0xff172027));

    // The grid starts at 2.5 across and 0 down with a 7.5 step, so lines pass through the centre
    // (77.5, 45): 2.5 + 10 x 7.5 = 77.5 and 6 x 7.5 = 45.
    for (float x = centre.x - 75.0f; x < faceWidth; x += 7.5f)
        g.fillRect (x - 0.15f, 0.0f, 0.3f, faceHeight);

    for (float y = centre.y - 45.0f; y < faceHeight; y += 7.5f)
        g.fillRect (0.0f, y - 0.15f, faceWidth, 0.3f);

    g.setColour (Palette::teal.withAlpha (0.16f));
    g.fillEllipse (Disc (centre, outer));
    g.setColour (juce::Colour (0xff1a2329));
    // An opaque disc first blanks the teal tint inside the inner ring, so the orange tint drawn
    // over it does not mix with teal.
    g.fillEllipse (Disc (centre, inner));
    g.setColour (Palette::orange.withAlpha (0.10f));
    g.fillEllipse (Disc (centre, inner));

    g.setColour (juce::Colour (0xff2f3d47));
    g.drawLine (0.0f, centre.y, faceWidth, centre.y, 0.35f);
    g.drawLine (centre.x, 0.0f, centre.x, faceHeight, 0.35f);

    // Dotted guides at radius 7.5 and 22.5, midway through each zone. The dashes run 0.6 on and
    // 1.2 off along the circle.
    for (auto radius : { inner / 2.0f, 1.5f * inner })
    {
        juce::Path circle;
        circle.addEllipse (Disc (centre, radius));
        juce::Path dotted;
        const float dashes[] = { 0.6f, 1.2f };
        juce::PathStrokeType (0.35f).createDashedStroke (dotted, circle, dashes, 2);
        g.setColour (juce::Colour (0xff3c4c57));
        g.fillPath (dotted);
    }

    g.setColour (Palette::orange.withAlpha (0.55f));
    g.drawEllipse (Disc (centre, inner), 0.45f);
    g.setColour (Palette::tealLight.withAlpha (0.55f));
    g.drawEllipse (Disc (centre, outer), 0.45f);

    for (int degrees = 0; degrees < 360; degrees += 10)
    {
        const auto major = degrees % 30 == 0;
        const auto angle = juce::degreesToRadians ((float) degrees);
        g.setColour (major ? juce::Colour (0xff8a9aa6) : juce::Colour (0xff4d5d69));
        // Ticks every 10 degrees just outside the outer ring. Majors come every 30 degrees, reach
        // 34.2 instead of 32.8 and are drawn brighter. At the top and bottom they reach y 10.8 and
        // 79.2, inside the 90-unit face.
        g.drawLine ({ centre.getPointOnCircumference (outer + 1.2f, angle), centre.getPointOnCircumference (outer + (major ? 4.2f : 2.8f), angle) }, major ? 0.5f : 0.35f);
    }

    const auto legend = [&g] (juce::Point<float> at, juce::Colour colour, const char* text) {
        g.setColour (colour);
        g.fillRoundedRectangle (juce::Rectangle<float> (6.0f, 1.6f).withCentre (at), 0.8f);
        g.setColour (juce::Colour (0xff8a9aa6));
        StrokeFont::DrawCentred (g, text, at.translated (0.0f, 5.0f), 3.2f);
    };
    // Legends sit 12 units in from each side near the bottom. Each is a colour bar with its number
    // 5 units below: orange 1 for the inner set, light teal 2 for the outer.
    legend ({ 12.0f, 78.0f }, Palette::orange, "1");
    legend ({ faceWidth - 12.0f, 78.0f }, Palette::tealLight, "2");
    return image;
}
} // namespace PanelPainter
