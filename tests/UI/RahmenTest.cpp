/*
 * Checks that Rahmen paints nothing until it has a picture, and that it stretches a picture to its
 * own size separately on each axis. A four-colour test picture gives known split lines, so the
 * test samples pixels on either side of where those splits land after scaling.
 */
#include "UI/Rahmen.h"

#include "Rendering.h"

#include <gtest/gtest.h>

namespace
{
// A 1600 x 438 picture in four quadrants, split at x 800 and y 219.
juce::Image Quadrants()
{
    juce::Image image (juce::Image::ARGB, 1600, 438, false);
    juce::Graphics g (image);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::white };
    for (int q = 0; q < 4; ++q)
    {
        g.setColour (colours[q]);
        // q % 2 picks the column and q / 2 the row, so red is top-left, lime top-right, blue
        // bottom-left and white bottom-right.
        g.fillRect ((q % 2) * 800, (q / 2) * 219, 800, 219);
    }
    return image;
}
} // namespace

TEST (Rahmen, PaintsNothingWithoutAPicture)
{
    onMessageThread ([] {
        Rahmen frame;
        frame.setSize (80, 22);
        const auto image = Snapshot (frame);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_TRUE (IsTransparent (image, x, y)) << x << ", " << y;
    });
}

TEST (Rahmen, StretchesThePictureOnBothAxes)
{
    const struct
    {
        int width;
        int splitX;
        const char* why;
    } cases[] = {
        { 800, 400, "half size on both axes" },
        { 960, 480, "0.6 across, 0.5 down" },
    };
    const auto picture = Quadrants();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        onMessageThread ([&] {
            Rahmen frame;
            frame.SetImage (picture);
            // Height 219 is half of 438, so both cases scale by 0.5 down; width 960 over 1600
            // gives 0.6 across, moving the split from 800 to 480.
            frame.setSize (c.width, 219);
            const auto image = Snapshot (frame);

            EXPECT_EQ (image.getPixelAt (c.splitX - 3, 50), juce::Colours::red);
            EXPECT_EQ (image.getPixelAt (c.splitX + 3, 50), juce::Colours::lime);
            EXPECT_EQ (image.getPixelAt (c.splitX - 3, 106), juce::Colours::red) << "the vertical split at 109.5";
            EXPECT_EQ (image.getPixelAt (c.splitX - 3, 113), juce::Colours::blue);
            EXPECT_EQ (image.getPixelAt (c.width - 3, 215), juce::Colours::white);
            EXPECT_GT (image.getPixelAt (c.width - 1, 218).getAlpha(), 0) << "the picture reaches the corner";
        });
    }
}
