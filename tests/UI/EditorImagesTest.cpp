/*
 * Checks how EditorImages scales its pictures for a GUI size. The knob strip, logo strip and front
 * plate (with its grey copy) are checked at a small size and at a size past the pictures' own
 * pixels, where they stay at their own size. Results are reused at a size already asked for, and a
 * strip asked for while a closing flag is set comes back invalid without any decode. FitStrip
 * resizes a stacked filmstrip one square frame at a time.
 */
#include "UI/EditorImages.h"

#include "Rendering.h"

#include <gtest/gtest.h>

#include <atomic>

TEST (EditorImages, KeepsTheLargePicturesAtTheSizeTheGuiSizeDrawsThemAtAndNoLarger)
{
    const struct
    {
        float guiSize;
        // Expected pixel sides of each picture at guiSize; the strips are square frames stacked
        // vertically, so only one side is listed.
        int knobSide, logoSide, plateWidth, plateHeight;
    } cases[] = {
        { 0.1f, 66, 110, 880, 159 },   // the default: a tenth of the strips' pixels
        { 5.0f, 250, 300, 2853, 521 }, // larger than the pictures: kept at their own size
    };
    EditorImages images;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.guiSize);
        const auto knobs = images.KnobStrip (c.guiSize);
        EXPECT_EQ (knobs.getWidth(), c.knobSide);
        // The knob strip has 180 frames, so at the default its height is 66 × 180 = 11880.
        EXPECT_EQ (knobs.getHeight(), c.knobSide * 180);
        const auto logo = images.LogoStrip (c.guiSize);
        EXPECT_EQ (logo.getWidth(), c.logoSide);
        EXPECT_EQ (logo.getHeight(), c.logoSide * 150);
        const auto plate = images.FrontPlate (c.guiSize);
        EXPECT_EQ (plate.getBounds(), juce::Rectangle<int> (c.plateWidth, c.plateHeight));
        const auto grey = images.FrontPlateGrey (c.guiSize);
        EXPECT_EQ (grey.getBounds(), plate.getBounds());
        // The grey plate matches the colour plate's bounds, and one pixel a third across and half
        // down must be grey.
        EXPECT_TRUE (IsGrey (grey.getPixelAt (c.plateWidth / 3, c.plateHeight / 2)));
    }

    // Asked again at the same size, nothing is decoded again.
    const auto decoded = images.DecodeCount();
    // The same size as the last case, so any decode here would raise DecodeCount.
    images.KnobStrip (5.0f);
    images.FrontPlateGrey (5.0f);
    EXPECT_EQ (images.DecodeCount(), decoded);
}

TEST (EditorImages, AStripGivenUpForAClosedEditorIsMadeWholeByTheNextToAsk)
{
    EditorImages images;
    // A set flag stands for an editor that is closing while the strips are built.
    const std::atomic<bool> closing { true };
    EXPECT_FALSE (images.KnobStrip (0.1f, &closing).isValid());
    EXPECT_FALSE (images.LogoStrip (0.1f, &closing).isValid());
    // Neither call decoded anything, so the later calls must build the strips from scratch.
    EXPECT_EQ (images.DecodeCount(), 0);

    // Without the flag the same size gives full strips of every frame, not a cached invalid image.
    EXPECT_EQ (images.KnobStrip (0.1f).getBounds(), juce::Rectangle<int> (66, 66 * 180));
    EXPECT_EQ (images.LogoStrip (0.1f).getBounds(), juce::Rectangle<int> (110, 110 * 150));
}

TEST (EditorImages, FitsAStripFrameByFrame)
{
    // Three square frames of 300 pixels, filled red, lime and blue from the top.
    juce::Image strip (juce::Image::ARGB, 300, 900, false);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };
    for (int i = 0; i < 3; ++i)
        strip.clear ({ 0, i * 300, 300, 300 }, colours[i]);

    const auto fitted = EditorImages::FitStrip (strip, 66);
    // Each 300-pixel frame becomes 66 square, so three frames stack to 66 × 198.
    ASSERT_EQ (fitted.getBounds(), juce::Rectangle<int> (66, 198));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        // The first and the last row of each frame take nothing of the neighbours.
        EXPECT_EQ (fitted.getPixelAt (33, i * 66), colours[i]);
        // Row 65 is the last row of frame i; with the whole strip scaled at once it could blend
        // with the next frame.
        EXPECT_EQ (fitted.getPixelAt (33, i * 66 + 65), colours[i]);
    }

    // Asking for the strip's own side returns it unchanged.
    EXPECT_EQ (EditorImages::FitStrip (strip, 300), strip) << "no larger than it is";
}
