/*
 * Checks that ScaledPicture, once given a picture with SetSource, draws any area of it at a
 * requested size with exactly the pixels that juce::Graphics::drawImage gives for the same areas.
 * It also checks that it keeps one rescaled copy, read through GetCopy, and remakes it only when
 * the size, the area or the picture changes. The helpers paint test pictures into fresh ARGB
 * images and compare them pixel by pixel.
 */
#include "UI/ScaledPicture.h"

#include "Rendering.h"

#include <gtest/gtest.h>

namespace
{
// A picture of horizontal bands, one colour each, with a soft edge between them, so that
// rescaling shows in the pixels.
juce::Image Bands (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // A vertical gradient gives every row its own colour, so a shifted or resampled source area
    // changes the result.
    g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colours::lime.withAlpha (0.5f));
    // The half-transparent ellipse over the top half also varies the pixels across each row.
    g.fillEllipse (0.0f, 0.0f, (float) width, (float) height / 2.0f);
    return image;
}

// Both ways of drawing start from identical cleared canvases of one size, so any difference in the
// result comes from the drawing alone.
juce::Image Paint (const std::function<void (juce::Graphics&)>& draw, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Three square frames of one colour each, stacked top to bottom.
juce::Image ThreeFrames (int side)
{
    // Left uncleared, because the three clears below cover all side by 3 * side pixels.
    juce::Image image (juce::Image::ARGB, side, 3 * side, false);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };
    for (int i = 0; i < 3; ++i)
        image.clear ({ 0, i * side, side, side }, colours[i]);
    return image;
}

bool SamePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    // Checked after the loop, which walks a's size only, so that images of different sizes never
    // count as equal.
    return a.getBounds() == b.getBounds();
}
} // namespace

TEST (ScaledPicture, ShowsThePixelsOfADirectlyScaledDrawing)
{
    const auto picture = Bands (300, 900); // three frames of 300 x 300
    const struct
    {
        int width, height;
        juce::Rectangle<int> area;
        const char* why;
    } cases[] = {
        { 66, 66, { 0, 300, 300, 300 }, "a strip's frame made smaller" },
        { 600, 600, { 0, 600, 300, 300 }, "a strip's frame made larger" },
        { 97, 310, { 0, 0, 300, 900 }, "the whole picture, both axes apart" },
        { 300, 900, { 0, 0, 300, 900 }, "at its own size" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        ScaledPicture scaled;
        scaled.SetSource (picture);
        // The direct drawing maps the source area onto the whole canvas; the cached one must
        // reproduce it exactly.
        const auto direct = Paint ([&] (juce::Graphics& g) { g.drawImage (picture, 0, 0, c.width, c.height, c.area.getX(), c.area.getY(), c.area.getWidth(), c.area.getHeight()); }, c.width, c.height);
        const auto cached = Paint ([&] (juce::Graphics& g) { scaled.Draw (g, c.width, c.height, c.area); }, c.width, c.height);
        EXPECT_TRUE (SamePixels (direct, cached));
    }
}

TEST (ScaledPicture, RescalesOncePerSizeAreaAndPicture)
{
    ScaledPicture scaled;
    scaled.SetSource (ThreeFrames (300));
    juce::Image canvas (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (canvas);
    // The address of the copy's pixel buffer: an unchanged address shows that Draw kept the copy
    // instead of making a new one. BitmapData takes a non-const Image, hence the const_cast.
    const auto copyData = [&] { return juce::Image::BitmapData (const_cast<juce::Image&> (scaled.GetCopy()), juce::Image::BitmapData::readOnly).data; };

    scaled.Draw (g, 66, 66, { 0, 0, 300, 300 });
    const auto first = copyData();
    // Frame 0 is red, so the centre of its 66 by 66 copy is red.
    EXPECT_EQ (scaled.GetCopy().getPixelAt (33, 33), juce::Colours::red);
    scaled.Draw (g, 66, 66, { 0, 0, 300, 300 });
    EXPECT_EQ (copyData(), first) << "an unchanged paint reuses the copy";

    // The area starting at y = 300 is the second frame, which is lime.
    scaled.Draw (g, 66, 66, { 0, 300, 300, 300 });
    EXPECT_EQ (scaled.GetCopy().getPixelAt (33, 33), juce::Colours::lime) << "another frame";
    scaled.Draw (g, 80, 80, { 0, 300, 300, 300 });
    EXPECT_EQ (scaled.GetCopy().getWidth(), 80) << "another size";

    // Same size as the draw before, so only the new picture can cause the remake checked next.
    scaled.SetSource (SolidImage (10, 10, juce::Colours::white));
    scaled.Draw (g, 80, 80, { 0, 0, 10, 10 });
    EXPECT_EQ (scaled.GetCopy().getPixelAt (40, 40), juce::Colours::white) << "another picture";
}
