/*
 * Checks PalettePng against JUCE's own decoder on the embedded filmstrips. Size, alpha and every
 * pixel must match, read one row at a time until no rows remain. Other image kinds and a truncated
 * strip must be refused when constructed.
 */
#include "UI/PalettePng.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
juce::Image DecodedByJuce (const char* data, int size)
{
    // false means the stream reads the embedded data in place without copying it.
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::ImageFileFormat::loadFrom (stream);
}
} // namespace

TEST (PalettePng, ReadsTheStripsPixelForPixelAsJuceDoes)
{
    const struct
    {
        const char* data;
        int size;
    } strips[] = {
        { BinaryData::Potiv2_png, BinaryData::Potiv2_pngSize },
        { BinaryData::LoadAnimation_png, BinaryData::LoadAnimation_pngSize },
    };
    for (const auto& strip : strips)
    {
        const auto expected = DecodedByJuce (strip.data, strip.size);
        PalettePng png (strip.data, (size_t) strip.size);
        ASSERT_TRUE (png.IsValid());
        ASSERT_EQ (png.GetWidth(), expected.getWidth());
        ASSERT_EQ (png.GetHeight(), expected.getHeight());
        EXPECT_EQ (png.HasAlpha(), expected.hasAlphaChannel());

        // Pixels are compared as native packed ARGB values, so a match needs all four channels
        // equal in JUCE's stored form.
        const juce::Image::BitmapData pixels (expected, juce::Image::BitmapData::readOnly);
        std::vector<juce::PixelARGB> row ((size_t) png.GetWidth());
        int differing = 0;
        for (int y = 0; y < png.GetHeight(); ++y)
        {
            // Each call fills the next row. Row y is compared right after it is read.
            ASSERT_TRUE (png.ReadRow (row.data())) << y;
            for (int x = 0; x < png.GetWidth(); ++x)
                if (row[(size_t) x].getNativeARGB() != reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getNativeARGB())
                    ++differing;
        }
        EXPECT_EQ (differing, 0);
        // After the last row, ReadRow must return false.
        EXPECT_FALSE (png.ReadRow (row.data())) << "no row past the last";
    }
}

TEST (PalettePng, LeavesOtherAndDamagedPicturesToJuce)
{
    // Another kind of PNG (the frame is true colour with alpha) is not read here.
    EXPECT_FALSE (PalettePng (BinaryData::Rahmen_png, (size_t) BinaryData::Rahmen_pngSize).IsValid());
    EXPECT_FALSE (PalettePng (BinaryData::Frontplatte_Klangwolkendecke_jpg, (size_t) BinaryData::Frontplatte_Klangwolkendecke_jpgSize).IsValid());

    // A strip cut short is refused before a row is read.
    EXPECT_FALSE (PalettePng (BinaryData::Potiv2_png, (size_t) BinaryData::Potiv2_pngSize / 2).IsValid());
}
