// The embedded pictures: what the editor, the knobs, the buttons and the meter rely on when they
// decode and draw them (format, pixel size, frame layout, transparency, pairs of one geometry).

#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Chooses which decoder's canUnderstand must accept a resource's leading bytes.
enum class Format
{
    png,
    jpeg
};

// What the tests expect of one embedded resource, keyed by its BinaryData name.
struct Resource
{
    const char* name;
    const char* data;
    // Byte count, cast to size_t where a stream or decoder takes it.
    int size;
    Format format;
    int width;
    int height;
    int frames; // filmstrips only: square frames stacked top to bottom; 0 for single pictures
};

// Must list each BinaryData resource; for filmstrips width × frames equals height, as 250 × 180 =
// 45000 and 300 × 150 = 45000.
const Resource resources[] = {
    { "Frontplatte_Klangwolkendecke_jpg", BinaryData::Frontplatte_Klangwolkendecke_jpg, BinaryData::Frontplatte_Klangwolkendecke_jpgSize, Format::jpeg, 2853, 521, 0 },
    { "Rahmen_png", BinaryData::Rahmen_png, BinaryData::Rahmen_pngSize, Format::png, 1600, 438, 0 },
    { "Potiv2_png", BinaryData::Potiv2_png, BinaryData::Potiv2_pngSize, Format::png, 250, 45000, 180 },
    { "LoadAnimation_png", BinaryData::LoadAnimation_png, BinaryData::LoadAnimation_pngSize, Format::png, 300, 45000, 150 },
    { "SadSmiley3_png", BinaryData::SadSmiley3_png, BinaryData::SadSmiley3_pngSize, Format::png, 300, 300, 0 },
    { "Meter1_png", BinaryData::Meter1_png, BinaryData::Meter1_pngSize, Format::png, 800, 480, 0 },
    { "OnKnob_png", BinaryData::OnKnob_png, BinaryData::OnKnob_pngSize, Format::png, 236, 236, 0 },
    { "OffKnob_png", BinaryData::OffKnob_png, BinaryData::OffKnob_pngSize, Format::png, 236, 236, 0 },
    { "BypassOn_png", BinaryData::BypassOn_png, BinaryData::BypassOn_pngSize, Format::png, 150, 150, 0 },
    { "BypassOff_png", BinaryData::BypassOff_png, BinaryData::BypassOff_pngSize, Format::png, 150, 150, 0 },
    { "presetPage_jpg", BinaryData::presetPage_jpg, BinaryData::presetPage_jpgSize, Format::jpeg, 2560, 1600, 0 },
    { "Logo_png", BinaryData::Logo_png, BinaryData::Logo_pngSize, Format::png, 230, 80, 0 },
    { "Bkt_png", BinaryData::Bkt_png, BinaryData::Bkt_pngSize, Format::png, 230, 80, 0 },
    { "foldericon_png", BinaryData::foldericon_png, BinaryData::foldericon_pngSize, Format::png, 1600, 1600, 0 },
};

// Linear search by name; returns nullptr for a name not in the table.
const Resource* Find (const char* name)
{
    for (const auto& resource : resources)
        if (juce::String (resource.name) == name)
            return &resource;

    return nullptr;
}

juce::Image Decode (const Resource& resource)
{
    // loadFrom picks the decoder from the bytes themselves, so the format column is checked
    // separately.
    return juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);
}

juce::Image Decode (const char* name)
{
    const auto* resource = Find (name);
    // An unknown name gives an invalid image instead of dereferencing nullptr.
    return resource != nullptr ? Decode (*resource) : juce::Image();
}

// True only when every pixel in the area has alpha 0; an empty area counts as transparent.
bool IsTransparent (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

/** Corner squares of a frame (the area outside a round body) and its centre. */
struct FrameProbe
{
    bool cornersTransparent;
    bool centreOpaque;
};

FrameProbe Probe (const juce::Image& image, juce::Rectangle<int> frame)
{
    // Corner squares are a twentieth of the frame side, by integer division: 12 for a 250 frame,
    // 11 for 236.
    const auto side = frame.getWidth() / 20;
    const auto corner = frame.withSize (side, side);
    const auto centre = frame.getCentre();
    // withRightX and withBottomY move the corner square without resizing it, so the four probes
    // sit in the frame's four corners.
    return {
        IsTransparent (image, corner)
            && IsTransparent (image, corner.withRightX (frame.getRight()))
            && IsTransparent (image, corner.withBottomY (frame.getBottom()))
            && IsTransparent (image, corner.withRightX (frame.getRight()).withBottomY (frame.getBottom())),
        image.getPixelAt (centre.x, centre.y).getAlpha() == 255,
    };
}
} // namespace

TEST (EmbeddedImages, EveryResourceDecodesWithItsFormatSizeAndFrames)
{
    for (const auto& resource : resources)
    {
        SCOPED_TRACE (resource.name);
        // Reads the embedded bytes in place without copying them.
        juce::MemoryInputStream stream (resource.data, (size_t) resource.size, false);
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        // The header must match the format the table gives, so a PNG renamed as JPEG fails here.
        EXPECT_TRUE (resource.format == Format::png ? png.canUnderstand (stream) : jpeg.canUnderstand (stream));

        const auto image = Decode (resource);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), resource.width);
        EXPECT_EQ (image.getHeight(), resource.height);

        if (resource.frames > 0)
        {
            // A whole number of square frames, e.g. 45000 / 250 = 180 for the knob strip.
            EXPECT_EQ (image.getHeight() % image.getWidth(), 0);
            EXPECT_EQ (image.getHeight() / image.getWidth(), resource.frames);
        }
    }
}

TEST (EmbeddedImages, EveryEmbeddedResourceIsCheckedHere)
{
    // With the counts equal and every listed name found in the table, no embedded resource goes
    // unchecked.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (BinaryData::namedResourceList[i]);
        EXPECT_NE (Find (BinaryData::namedResourceList[i]), nullptr);
    }
}

TEST (EmbeddedImages, LogoAndBktAreTheSameBytes)
{
    // MemoryBlock equality compares both sizes and every byte.
    EXPECT_EQ (juce::MemoryBlock (BinaryData::Logo_png, (size_t) BinaryData::Logo_pngSize),
               juce::MemoryBlock (BinaryData::Bkt_png, (size_t) BinaryData::Bkt_pngSize));
}

TEST (EmbeddedImages, RoundPartsAreTransparentOutsideTheirBodyInEveryFrame)
{
    // Filmstrips and single round pictures; a single picture is square, so it is probed as one
    // frame.
    for (const auto* name : { "Potiv2_png", "LoadAnimation_png", "OnKnob_png", "OffKnob_png", "BypassOn_png", "BypassOff_png", "SadSmiley3_png" })
    {
        SCOPED_TRACE (name);
        const auto image = Decode (name);
        // Without alpha the corner check would fail on opaque pixels, so stop here instead.
        ASSERT_TRUE (image.hasAlphaChannel());
        const auto size = image.getWidth();

        // Steps by one square frame: 180 frames for Potiv2, one for a 300 × 300 picture.
        for (int top = 0; top < image.getHeight(); top += size)
        {
            SCOPED_TRACE ("frame " + std::to_string (top / size));
            const auto probe = Probe (image, { 0, top, size, size });
            EXPECT_TRUE (probe.cornersTransparent);
            EXPECT_TRUE (probe.centreOpaque);
        }
    }
}

TEST (EmbeddedImages, FrameShowsTheMeterAndThePlateThroughIt)
{
    // The frame is drawn from base (160, 1) at two pixels per base pixel; the round meter lies
    // behind it at base (483, 28, 155, 90). The window must stay clear over the whole meter but
    // a rim of two base pixels, where the bezel's lip and rounded corners may overlap it.
    const auto image = Decode ("Rahmen_png");
    ASSERT_TRUE (image.hasAlphaChannel());
    // Maps base coordinates into the frame image: x from 160 and y from 1, both doubled, so the
    // meter at (483, 28, 155, 90) lands at (646, 54, 310, 180).
    const auto toFrame = [] (int x, int y, int w, int h) { return juce::Rectangle<int> ((x - 160) * 2, (y - 1) * 2, w * 2, h * 2); };
    const auto meter = toFrame (483, 28, 155, 90);

    // Four image pixels are the two base pixels of rim the bezel may cover.
    EXPECT_TRUE (IsTransparent (image, meter.reduced (4)));
    // Eight image pixels, four base pixels, outside the window lies solid bezel.
    EXPECT_EQ (image.getPixelAt (meter.getX() - 8, meter.getCentreY()).getAlpha(), 255) << "bezel left of the window";
    EXPECT_EQ (image.getPixelAt (meter.getCentreX(), meter.getBottom() + 8).getAlpha(), 255) << "bezel under the window";

    // Knob labels and the product name on the plate lie outside the bezel.
    EXPECT_TRUE (IsTransparent (image, toFrame (160, 1, 300, 144)));
    // Becomes (1000, 0, 280, 288), the frame's right part, over the product name.
    EXPECT_TRUE (IsTransparent (image, toFrame (660, 1, 140, 144)));
}

TEST (EmbeddedImages, LampAndSwitchImagesOfOnePairShareTheirOutline)
{
    for (const auto& [first, second] : { std::pair { "OnKnob_png", "OffKnob_png" }, std::pair { "BypassOn_png", "BypassOff_png" } })
    {
        SCOPED_TRACE (first);
        const auto a = Decode (first);
        const auto b = Decode (second);
        ASSERT_EQ (a.getBounds(), b.getBounds());
        // Counts pixels whose alpha differs between the two pictures; colour may differ, outline
        // may not.
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x, y).getAlpha() ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

TEST (EmbeddedImages, KnobPointerTurnsEvenlyFromMinimumToMaximum)
{
    // The pointer is the knob's only near-white part; its centre of mass gives the frame's angle,
    // clockwise from "up". The knob turns 270 degrees from frame 0 to frame 179.
    const auto strip = Decode ("Potiv2_png");
    const auto size = strip.getWidth();
    // 45000 / 250 gives 180 frames.
    const auto frames = strip.getHeight() / size;
    // Read-only pixel access to the whole strip, reused for every frame.
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);

    for (int frame = 0; frame < frames; ++frame)
    {
        SCOPED_TRACE ("frame " + std::to_string (frame));
        double sumX = 0.0, sumY = 0.0;
        int count = 0;

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const auto colour = pixels.getPixelColour (x, frame * size + y);

                // Only fully opaque, bright pixels count as pointer; anti-aliased edges and the
                // grey body are skipped.
                if (colour.getAlpha() == 255 && colour.getBrightness() > 0.85f)
                {
                    // Offsets from the frame centre, 125 for a 250-pixel frame, so the mean offset
                    // points along the pointer.
                    sumX += x - size / 2.0;
                    sumY += y - size / 2.0;
                    ++count;
                }
            }
        }

        // Too few pointer pixels would make the angle meaningless, so stop before dividing by
        // count.
        ASSERT_GT (count, 100);
        // Image y grows downwards, so -y points up and atan2(x, -y) is clockwise from up: a
        // pointer straight right gives atan2(+, 0) = 90 degrees.
        const auto angle = juce::radiansToDegrees (std::atan2 (sumX / count, -sumY / count));
        // Frame 0 expects -135, frame 179 expects 135, one step is 270 / 179 ≈ 1.51 degrees, so
        // 1.5 allows less than one frame's error.
        const auto expected = -135.0 + 270.0 * frame / (frames - 1);
        EXPECT_NEAR (angle, expected, 1.5);
    }
}
