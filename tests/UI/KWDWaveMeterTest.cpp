/*
 * Checks KWDWaveMeter drawn at 4 × 600 pixels on the message thread, reading bars and colours back
 * from snapshots against the red centre line at y 300. Samples are pushed in pairs: the first goes
 * to ring 2 and draws the lower bar, the second goes to ring 1 and draws the upper bar, each push
 * filling the rightmost column and moving older columns left. The tests also check that a repaint
 * clock runs only while the meter is shown, and that a worker may push while the message thread
 * paints.
 */
#include "UI/KWDWaveMeter.h"

#include "Rendering.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The colours the bar probes compare pixels against: anything but background is bar.
const juce::Colour background = juce::Colours::antiquewhite;
const juce::Colour centreLine { 0xffff0000 };

// A meter tall enough for the longest bars: 4 columns, centre line at y 300.
constexpr int width = 4;
constexpr int height = 600;
constexpr int centreY = height / 2;

// Called only inside onMessageThread, where components are built and sized.
std::unique_ptr<KWDWaveMeter> MakeMeter()
{
    auto meter = std::make_unique<KWDWaveMeter>();
    meter->setSize (width, height);
    return meter;
}

// The upper bar starts at the whole pixel above centreY - length, so a bar of a
// fractional length may leave a gap above the centre line: count its pixels.
int UpperBarLength (const juce::Image& image, int x)
{
    int length = 0;
    for (int y = 0; y < centreY; ++y)
        length += image.getPixelAt (x, y) != background ? 1 : 0;
    return length;
}

// The lower bar starts on the centre row; a red centre pixel means that column has no lower bar.
int LowerBarLength (const juce::Image& image, int x)
{
    if (image.getPixelAt (x, centreY) == centreLine)
        return 0;

    int length = 0;
    // Stops at the meter's bottom, so a bar reaching it cannot read past the image.
    while (centreY + length < height && image.getPixelAt (x, centreY + length) != background)
        ++length;
    return length;
}
} // namespace

TEST (KWDWaveMeter, ANewMeterIsFlatAndHoldsNoSamples)
{
    onMessageThread ([] {
        const auto meter = MakeMeter();
        // Neither ring holds any sample bytes before the first push.
        EXPECT_EQ (meter->GetRing1().GetSampleBytes() + meter->GetRing2().GetSampleBytes(), 0u);

        const auto image = Snapshot (*meter);
        for (int x = 0; x < width; ++x)
        {
            SCOPED_TRACE (x);
            EXPECT_EQ (image.getPixelAt (x, centreY), centreLine);
            EXPECT_EQ (UpperBarLength (image, x), 0);
            // The row just under the centre line shows no lower bar.
            EXPECT_EQ (image.getPixelAt (x, centreY + 1), background);
        }
    });
}

TEST (KWDWaveMeter, BarLengthsFollowTheSamples)
{
    // Level 2 draws the upper bar (small samples boosted), level 1 the lower
    // bar (not boosted); both a quarter of the sample times 4, at most 240.
    const struct
    {
        float sample;
        int upper;
        int lower;
    } cases[] = {
        { 0.0f, 0, 0 },
        { 0.04f, 0, 0 }, // upper: 0.01 boosted to 0.1, a bar of 0.4
        { 0.18f, 1, 0 }, // upper: 0.045 × 10
        { 0.38f, 2, 0 }, // upper: 0.095 × 6
        { 0.56f, 1, 0 }, // upper: 0.14 × 3
        { 0.76f, 1, 0 }, // upper: 0.19 × 2
        { 0.84f, 0, 0 }, // 0.21 is not boosted
        { 4.0f, 4, 4 },
        { -8.0f, 8, 8 }, // the magnitude
        { 20.0f, 20, 20 },
        { 400.0f, 240, 240 },
        { 1000.0f, 240, 240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sample);
        onMessageThread ([&] {
            const auto meter = MakeMeter();
            // The same sample on both levels, so one case checks the boosted upper and the plain
            // lower bar together.
            meter->PushSamples (c.sample, c.sample);
            const auto image = Snapshot (*meter);
            // With a single push only the rightmost column shows bars.
            EXPECT_EQ (UpperBarLength (image, width - 1), c.upper);
            EXPECT_EQ (LowerBarLength (image, width - 1), c.lower);
        });
    }
}

TEST (KWDWaveMeter, BarColoursGrowWithTheSampleUpTo255)
{
    const struct
    {
        float sample;
        // Row offset from the centre line: -1 is the first upper-bar row, 0 and up the lower bar.
        int dy;
        juce::Colour expected;
        const char* why;
    } cases[] = {
        { 4.0f, -1, juce::Colour (0, 5, 5), "upper bar, a = 1" },
        { 400.0f, -1, juce::Colour (0, 255, 255), "upper bar, a = 100: 512 becomes 255" },
        { 4.0f, 0, juce::Colour (20, 5, 2), "lower bar, inner half, v = 4" },
        { 4.0f, 3, juce::Colour (5, 1, 0), "lower bar, outer half, b = 1" },
        { 1000.0f, 200, juce::Colour (255, 255, 160), "lower bar, outer half, b = 250" },
        { 1000.0f, 0, juce::Colour (255, 255, 153), "lower bar, inner half, v = 240" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        onMessageThread ([&] {
            const auto meter = MakeMeter();
            meter->PushSamples (c.sample, c.sample);
            // Reads the rightmost column, the one holding the only pushed pair.
            EXPECT_EQ (Snapshot (*meter).getPixelAt (width - 1, centreY + c.dy), c.expected);
        });
    }
}

TEST (KWDWaveMeter, ShowsTheNewestSampleInTheRightmostColumn)
{
    onMessageThread ([] {
        const auto meter = MakeMeter();
        // Column 2 gets lower 8 (first argument) and upper 4 (second); column 3 gets lower 12 and
        // upper 20.
        meter->PushSamples (8.0f, 4.0f);
        meter->PushSamples (12.0f, 20.0f);

        const auto image = Snapshot (*meter);
        // Columns 0 and 1 have had no push, so they stay flat.
        const int upper[] = { 0, 0, 4, 20 };
        const int lower[] = { 0, 0, 8, 12 };
        for (int x = 0; x < width; ++x)
        {
            SCOPED_TRACE (x);
            EXPECT_EQ (UpperBarLength (image, x), upper[x]);
            EXPECT_EQ (LowerBarLength (image, x), lower[x]);
        }
    });
}

TEST (KWDWaveMeter, SamplesPushedOnAWorkerAreRepaintedOnTheMessageThreadWhileShown)
{
    std::unique_ptr<KWDWaveMeter> meter;
    RepaintProbe* probe = nullptr;
    std::unique_ptr<juce::Component> editor; // stands in for the editor
    onMessageThread ([&] {
        editor = std::make_unique<juce::Component>();
        meter = MakeMeter();
        // No clock runs before the meter has a visible parent.
        EXPECT_FALSE (meter->IsRepaintClockRunning()) << "no clock while no editor shows the meter";
        editor->addAndMakeVisible (*meter);
        EXPECT_TRUE (meter->IsRepaintClockRunning());
        probe = new RepaintProbe(); // owned by the meter
        meter->setCachedComponentImage (probe);
    });

    // Pushes from a thread that is not the message thread.
    std::thread ([&] { meter->PushSamples (20.0f, 20.0f); }).join();
    // The repaint arrives through the clock, so it is polled for up to 5000 ms.
    EXPECT_TRUE (waitUntil ([&] { return probe->Repaints() > 0; }, 5000));
    // Every repaint the probe saw happened on the message thread.
    EXPECT_EQ (probe->RepaintsOffMessageThread(), 0);

    onMessageThread ([&] { editor->removeChildComponent (meter.get()); });
    // Removal stops the clock; the flag is read on the message thread and polled until false.
    EXPECT_TRUE (waitUntil ([&] { return ! onMessageThreadResult ([&] { return meter->IsRepaintClockRunning(); }); }, 5000));
    onMessageThread ([&] { editor.reset(); });

    // The meter is destroyed on the message thread.
    onMessageThread ([&] { meter.reset(); });
}

TEST (KWDWaveMeter, AWorkerMayPushWhileTheMessageThreadPaints)
{
    std::unique_ptr<KWDWaveMeter> meter;
    onMessageThread ([&] { meter = MakeMeter(); });

    // Each push i writes i to the lower and -i to the upper level, so the last values are known.
    constexpr int pushes = 5000;
    std::atomic<bool> feeding { true };
    std::thread worker ([&] {
        for (int i = 1; i <= pushes; ++i)
            meter->PushSamples ((float) i, (float) -i);
        feeding = false;
    });

    // Paints and checks for changes over and over while the worker is still writing.
    while (feeding)
        onMessageThread ([&] {
            Snapshot (*meter);
            meter->RepaintIfChanged();
        });
    worker.join();

    // ReadBack(1) is the newest sample: -5000 from the second argument of the last push.
    EXPECT_EQ (meter->GetRing1().ReadBack (1), (float) -pushes) << "level 2";
    EXPECT_EQ (meter->GetRing2().ReadBack (1), (float) pushes) << "level 1";
    // The write index counts every push, so none was lost to the concurrent painting.
    EXPECT_EQ (meter->GetRing2().GetWriteIndex(), pushes);

    onMessageThread ([&] { meter.reset(); });
}
