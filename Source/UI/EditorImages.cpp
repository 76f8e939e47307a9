/*
 * Decodes the editor's pictures once per process and shrinks the large ones to the size they are
 * drawn at. Get hands out one shared store per process through a weak pointer, made from the
 * sources UseSources named last. Each getter goes through Take, which holds the picture's Slot
 * lock and calls a make function only when the slot is empty or was made for another size.
 * Filmstrips are shrunk frame by frame with a two-pass box filter (AreaTaps, FrameShrinker):
 * during decoding through PalettePng where it can read the data, otherwise after a full decode in
 * FitStrip.
 */
#include "EditorImages.h"

#include "UI/PalettePng.h"

#include <BinaryData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// The result is truncated toward zero: at guiSize 0.5 the plate base 800 x 145 gives 800 + 400 =
// 1200 and 145 + 72.5 = 217.5, so 1200 x 217.
int ScaledLength (int n, float guiSize) noexcept
{
    return (int) ((float) n + (float) n * guiSize);
}

// The base sizes the editor lays these pictures out at.
constexpr int knobBaseSide = 60;
constexpr int logoBaseSide = 100;
constexpr int plateBaseWidth = 800;
constexpr int plateBaseHeight = 145;

// The front plate scaled to size, unless that would make it larger.
juce::Image FitPicture (const juce::Image& picture, juce::Point<int> size)
{
    // The picture is kept as is when it is invalid, when size is empty, or when both sides already
    // fit. Otherwise it is drawn into an image of exactly size, so a size smaller on one side only
    // is drawn larger on the other.
    if (! picture.isValid() || size.x <= 0 || size.y <= 0 || (size.x >= picture.getWidth() && size.y >= picture.getHeight()))
        return picture;
    juce::Image fitted (picture.getFormat(), size.x, size.y, true);
    juce::Graphics g (fitted);
    g.drawImage (picture, 0, 0, size.x, size.y, 0, 0, picture.getWidth(), picture.getHeight());
    return fitted;
}

// The source pixels, with their weights (adding up to 1), that make each pixel of a
// length shrunk from `from` to `to`: every target pixel is the average of the source span
// it covers, as a box filter.
struct Tap
{
    int index;
    float weight;
};

// Example from 5 to 2: ratio 2.5, so pixel 0 covers source 0 to 2.5 and takes pixels 0, 1 and 2
// with weights 0.4, 0.4 and 0.2; pixel 1 takes 2, 3 and 4 with 0.2, 0.4 and 0.4. to must be above
// zero.
std::vector<std::vector<Tap>> AreaTaps (int from, int to)
{
    std::vector<std::vector<Tap>> taps ((size_t) to);
    const auto ratio = (double) from / (double) to;
    for (int t = 0; t < to; ++t)
    {
        const auto start = t * ratio;
        const auto end = (t + 1) * ratio;
        for (auto s = (int) start; s < from && (double) s < end; ++s)
        {
            const auto covered = std::min (end, s + 1.0) - std::max (start, (double) s);
            if (covered > 0.0)
                taps[(size_t) t].push_back ({ s, (float) (covered / ratio) });
        }
    }
    return taps;
}

// A null stop flag means the work is never stopped.
bool Stopped (const std::atomic<bool>* stop) noexcept
{
    return stop != nullptr && stop->load();
}

using Channels = std::array<float, 4>; // alpha, red, green, blue

template <typename Pixel>
void AddPixel (Channels& sum, const juce::uint8* pixel, float weight)
{
    // The bytes at pixel are read as the strip's pixel type; a PixelRGB reports alpha 255, so RGB
    // strips average as opaque.
    const auto& p = *reinterpret_cast<const Pixel*> (pixel);
    sum[0] += weight * (float) p.getAlpha();
    sum[1] += weight * (float) p.getRed();
    sum[2] += weight * (float) p.getGreen();
    sum[3] += weight * (float) p.getBlue();
}

juce::uint8 Channel (float value)
{
    // Rounds and clamps: weights adding up to 1 keep the sum near the 0 to 255 range, but float
    // error can push it just past.
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value));
}

/** Shrinks one square frame, across each row and then down each column, into the rows
    of out from firstRow on. Averaging premultiplied pixels keeps every colour within its
    alpha. */
class FrameShrinker
{
public:
    // Frames are square, so one set of taps serves both passes. across holds the first pass,
    // frameSide rows of side pixels, and is reused for every frame.
    FrameShrinker (int frameSideToUse, int sideToUse)
        : frameSide (frameSideToUse),
          side (sideToUse),
          taps (AreaTaps (frameSide, side)),
          across ((size_t) (frameSide * side))
    {
    }

    template <typename In, typename Out, typename LineOf>
    void Shrink (LineOf sourceLine, int sourceStride, juce::Image::BitmapData& out, int firstRow)
    {
        // First pass: every source row of the frame is shrunk to side pixels.
        for (int y = 0; y < frameSide; ++y)
        {
            const juce::uint8* line = sourceLine (y);
            for (int x = 0; x < side; ++x)
            {
                Channels sum {};
                for (const auto& tap : taps[(size_t) x])
                    AddPixel<In> (sum, line + tap.index * sourceStride, tap.weight);
                across[(size_t) (y * side + x)] = sum;
            }
        }
        // Second pass: each output pixel averages the across values of the source rows its taps
        // name, in the same column x.
        for (int y = 0; y < side; ++y)
        {
            auto* line = out.getLinePointer (firstRow + y);
            for (int x = 0; x < side; ++x)
            {
                Channels sum {};
                for (const auto& tap : taps[(size_t) y])
                    for (size_t c = 0; c < sum.size(); ++c)
                        sum[c] += tap.weight * across[(size_t) (tap.index * side + x)][c];
                // Out may differ from In: ShrinkWhileReading reads PixelARGB rows but writes into
                // an RGB image when the PNG has no alpha.
                reinterpret_cast<Out*> (line + x * out.pixelStride)->setARGB (Channel (sum[0]), Channel (sum[1]), Channel (sum[2]), Channel (sum[3]));
            }
        }
    }

private:
    const int frameSide, side;
    const std::vector<std::vector<Tap>> taps;
    std::vector<Channels> across;
};

template <typename Pixel>
void ShrinkFrames (const juce::Image::BitmapData& in, juce::Image::BitmapData& out, int frames, int frameSide, int side)
{
    FrameShrinker shrinker (frameSide, side);
    // Frame f spans source rows from f·frameSide on and output rows from f·side on.
    for (int f = 0; f < frames; ++f)
        shrinker.Shrink<Pixel, Pixel> ([&] (int y) { return in.getLinePointer (f * frameSide + y); }, in.pixelStride, out, f * side);
}

// A palette strip shrunk while it is read (PalettePng); null when the data is of another
// kind or damaged, or when stop was raised (looked at between frames).
template <typename Out>
juce::Image ShrinkWhileReading (PalettePng& png, int side, const std::atomic<bool>* stop)
{
    const auto frameSide = png.GetWidth();
    // Frames are stacked below each other as squares of the PNG's width.
    const auto frames = png.GetHeight() / frameSide;
    // Not cleared: the shrinker writes every pixel of all side·frames rows.
    juce::Image fitted (png.HasAlpha() ? juce::Image::ARGB : juce::Image::RGB, side, side * frames, false);
    juce::Image::BitmapData out (fitted, juce::Image::BitmapData::writeOnly);
    // Only one frame is held at full resolution at a time, never the whole strip.
    std::vector<juce::PixelARGB> frame ((size_t) (frameSide * frameSide));
    FrameShrinker shrinker (frameSide, side);
    for (int f = 0; f < frames; ++f)
    {
        if (Stopped (stop))
            return {};
        // A row that fails to read gives up the whole strip; DecodeStrip then falls back to a full
        // decode.
        for (int y = 0; y < frameSide; ++y)
            if (! png.ReadRow (frame.data() + y * frameSide))
                return {};
        shrinker.Shrink<juce::PixelARGB, Out> ([&] (int y) { return reinterpret_cast<const juce::uint8*> (frame.data() + y * frameSide); },
                                               (int) sizeof (juce::PixelARGB),
                                               out,
                                               f * side);
    }
    return fitted;
}
} // namespace

EditorImages::Sources EditorImages::Embedded()
{
    using namespace BinaryData;
    // Positional: the order must match the members of Sources, with frontPlate first and switchB
    // last.
    return { { Frontplatte_Klangwolkendecke_jpg, Frontplatte_Klangwolkendecke_jpgSize },
             { Rahmen_png, Rahmen_pngSize },
             { Potiv2_png, Potiv2_pngSize },
             { LoadAnimation_png, LoadAnimation_pngSize },
             { SadSmiley3_png, SadSmiley3_pngSize },
             { Meter1_png, Meter1_pngSize },
             { OnKnob_png, OnKnob_pngSize },
             { OffKnob_png, OffKnob_pngSize },
             { BypassOn_png, BypassOn_pngSize },
             { BypassOff_png, BypassOff_pngSize } };
}

namespace
{
/** The process's store and the sources a new one is made from. */
struct ProcessStore
{
    std::mutex lock;
    std::weak_ptr<EditorImages> current; // guarded by lock
    EditorImages::Sources sources;       // guarded by lock
};

ProcessStore& TheProcessStore()
{
    // A function-local static, made once even when several threads ask first.
    static ProcessStore store { {}, {}, EditorImages::Embedded() };
    return store;
}
} // namespace

std::shared_ptr<EditorImages> EditorImages::Get()
{
    auto& process = TheProcessStore();
    const std::lock_guard<std::mutex> guard (process.lock);
    // The store lives only while someone holds it: once every holder lets go, the next Get makes a
    // new one, and that store decodes everything again.
    auto store = process.current.lock();
    if (store == nullptr)
    {
        store = std::make_shared<EditorImages> (process.sources);
        process.current = store;
    }
    return store;
}

void EditorImages::UseSources (const Sources& sourcesToUse)
{
    auto& process = TheProcessStore();
    const std::lock_guard<std::mutex> guard (process.lock);
    process.sources = sourcesToUse;
    // The next to ask gets a store of these; the holders of the current one keep theirs.
    process.current.reset();
}

int EditorImages::KnobSide (float guiSize) noexcept
{
    return ScaledLength (knobBaseSide, guiSize);
}
int EditorImages::LogoSide (float guiSize) noexcept
{
    return ScaledLength (logoBaseSide, guiSize);
}

juce::Point<int> EditorImages::FrontPlateSize (float guiSize) noexcept
{
    return { ScaledLength (plateBaseWidth, guiSize), ScaledLength (plateBaseHeight, guiSize) };
}

juce::Image EditorImages::GreyCopy (const juce::Image& image)
{
    auto copy = image.createCopy();
    copy.desaturate(); // acts on RGB and ARGB images only
    return copy;
}

juce::Image EditorImages::FitStrip (const juce::Image& strip, int side)
{
    const auto frameSide = strip.getWidth();
    // The strip is returned unchanged when it is invalid, when side is not smaller than a frame,
    // or when its format is other than ARGB or RGB.
    if (! strip.isValid() || side <= 0 || side >= frameSide || (strip.getFormat() != juce::Image::ARGB && strip.getFormat() != juce::Image::RGB))
        return strip;

    // Rows below the last whole frame are dropped: a strip 60 wide and 610 high has 10 frames, and
    // its last 10 rows are not read.
    const auto frames = strip.getHeight() / frameSide;
    juce::Image fitted (strip.getFormat(), side, side * frames, false);
    const juce::Image::BitmapData in (strip, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (fitted, juce::Image::BitmapData::writeOnly);
    if (strip.getFormat() == juce::Image::ARGB)
        ShrinkFrames<juce::PixelARGB> (in, out, frames, frameSide, side);
    else
        ShrinkFrames<juce::PixelRGB> (in, out, frames, frameSide, side);
    return fitted;
}

juce::Image EditorImages::DecodeStrip (Encoded strip, int side, const std::atomic<bool>* stop)
{
    PalettePng png (strip.data, (size_t) strip.size);
    // The one-pass path is taken only when PalettePng can read the data and the strip must shrink.
    if (png.IsValid() && side > 0 && side < png.GetWidth())
    {
        auto fitted = png.HasAlpha() ? ShrinkWhileReading<juce::PixelARGB> (png, side, stop) : ShrinkWhileReading<juce::PixelRGB> (png, side, stop);
        if (fitted.isValid())
        {
            // Counted only when the one-pass decode succeeds.
            ++decodes;
            return fitted;
        }
        // When the decode gave up because stop was raised, there is no fallback and the caller
        // gets an empty image; any other failure falls through to the full decode.
        if (Stopped (stop))
            return {};
    }
    return FitStrip (Decode (strip), side);
}

juce::Image EditorImages::Decode (Encoded picture)
{
    juce::MemoryInputStream stream (picture.data, (size_t) picture.size, false);
    // Counted even when loadFrom returns an invalid image.
    ++decodes;
    return juce::ImageFileFormat::loadFrom (stream);
}

juce::Image EditorImages::Take (Slot& slot, juce::Point<int> size, const std::function<juce::Image()>& make, const std::atomic<bool>* stop)
{
    const std::lock_guard<std::mutex> guard (slot.lock);
    // Pictures without a size pass {} every time, so they are made once; the sized ones are made
    // again whenever the GUI size changes.
    if (! slot.made || slot.madeFor != size)
    {
        // The one made for another size is let go first: only its holders keep it.
        slot.image = {};
        slot.image = make();
        // A picture given up half made is made again by the next to ask.
        slot.made = slot.image.isValid() || ! Stopped (stop);
        slot.madeFor = size;
    }
    return slot.image;
}

//==============================================================================
juce::Image EditorImages::LogoStrip (float guiSize, const std::atomic<bool>* stop)
{
    const auto side = LogoSide (guiSize);
    return Take (
        logo, { side, side }, [this, side, stop] { return DecodeStrip (sources.logo, side, stop); }, stop);
}

juce::Image EditorImages::FrontPlate (float guiSize)
{
    const auto size = FrontPlateSize (guiSize);
    // Each new size decodes the JPEG again from its bytes, then scales it.
    return Take (frontPlate, size, [this, size] { return FitPicture (Decode (sources.frontPlate), size); });
}

juce::Image EditorImages::FrontPlateGrey (float guiSize)
{
    // Making the grey copy takes the frontPlate slot's lock while holding this one's, always in
    // that order.
    return Take (frontPlateGrey, FrontPlateSize (guiSize), [this, guiSize] { return GreyCopy (FrontPlate (guiSize)); });
}

juce::Image EditorImages::KnobStrip (float guiSize, const std::atomic<bool>* stop)
{
    const auto side = KnobSide (guiSize);
    return Take (
        knobStrip, { side, side }, [this, side, stop] { return DecodeStrip (sources.knobStrip, side, stop); }, stop);
}

juce::Image EditorImages::Frame()
{
    return Take (frame, {}, [this] { return Decode (sources.frame); });
}

juce::Image EditorImages::SadFace()
{
    return Take (sadFace, {}, [this] { return Decode (sources.sadFace); });
}

juce::Image EditorImages::MeterFace()
{
    return Take (meterFace, {}, [this] { return Decode (sources.meterFace); });
}

juce::Image EditorImages::MeterFaceGrey()
{
    // Same nesting: meterFaceGrey's lock is held, then meterFace's is taken.
    return Take (meterFaceGrey, {}, [this] { return GreyCopy (MeterFace()); });
}

EditorImages::ButtonPictures EditorImages::Lamp()
{
    ButtonPictures pictures;
    pictures.a = Take (lampA, {}, [this] { return Decode (sources.lampA); });
    pictures.b = Take (lampB, {}, [this] { return Decode (sources.lampB); });
    // The grey copies are made from the pictures just taken; their slots have no size, so they are
    // made once, from the first a and b.
    pictures.greyA = Take (lampGreyA, {}, [&pictures] { return GreyCopy (pictures.a); });
    pictures.greyB = Take (lampGreyB, {}, [&pictures] { return GreyCopy (pictures.b); });
    return pictures;
}

EditorImages::ButtonPictures EditorImages::PowerSwitch()
{
    ButtonPictures pictures;
    pictures.a = Take (switchA, {}, [this] { return Decode (sources.switchA); });
    pictures.b = Take (switchB, {}, [this] { return Decode (sources.switchB); });
    pictures.greyA = Take (switchGreyA, {}, [&pictures] { return GreyCopy (pictures.a); });
    pictures.greyB = Take (switchGreyB, {}, [&pictures] { return GreyCopy (pictures.b); });
    return pictures;
}
