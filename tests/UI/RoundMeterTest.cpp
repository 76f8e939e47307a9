/*
 * Tests how RoundMeter takes reported levels, how they rise and decay, which radii its orange
 * inner and blue outer rings cover, its grey face while deactivated, and when and on which thread
 * it repaints. Each test drives the meter through SetLevels and then reads back GetLevels, a
 * Snapshot image, or a RepaintProbe installed as the cached image to count repaints. Components
 * are built, painted and destroyed inside onMessageThread, while two tests call SetLevels from a
 * worker thread.
 */
#include "UI/RoundMeter.h"

#include "Core/GlobalData.h"
#include "Rendering.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
// Non-finite inputs for the case that expects them to count as a level of 0.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A meter at its base size, 155 x 90: one unit of level is one pixel of
// diameter, and the boundary between the ring sets is the circle of diameter 30.
class RoundMeterTest : public testing::Test
{
protected:
    // Built and sized on the message thread; the solid face image makes every pixel not covered by
    // a ring equal faceColour.
    void SetUp() override
    {
        onMessageThread ([this] {
            meter = std::make_unique<RoundMeter> (&globalData, SolidImage (80, 48, faceColour));
            meter->setSize (155, 90);
        });
    }

    void TearDown() override
    {
        onMessageThread ([this] { meter.reset(); });
    }

    // The pixel r pixels right of the rings' centre (77.5, 45.5).
    static juce::Colour AtRadius (const juce::Image& image, int r) { return image.getPixelAt (77 + r, 45); }

    static bool IsFace (juce::Colour colour) { return colour == faceColour; }
    // Compares channels rather than exact colours, so blended ring edges still match; the red > 5
    // term rules out nearly black pixels.
    static bool IsOrange (juce::Colour colour) { return colour.getRed() > colour.getGreen() && colour.getGreen() >= colour.getBlue() && colour.getRed() > 5; }
    static bool IsBlue (juce::Colour colour) { return colour.getBlue() > colour.getGreen() && colour.getGreen() > colour.getRed(); }

    static inline const juce::Colour faceColour { 0xff000000 };

    GlobalData globalData { std::make_shared<KlangwolkendeckeProfile>() };
    std::unique_ptr<RoundMeter> meter;
};
} // namespace

// Example from the table: after 10 then 9.5, the first level moves the 0.5 straight down to 9.5,
// while the second, reported as 0, falls one step from 10 to 9. A report of 0 on a fresh meter
// already reads 1.
TEST_F (RoundMeterTest, LevelsRiseAtOnceFallByOnePerCallAndStayAtLeastOne)
{
    const struct
    {
        std::vector<std::pair<float, float>> calls;
        float first;
        float second;
        const char* why;
    } cases[] = {
        { {}, 0.0f, 0.0f, "nothing set yet" },
        { { { -12.0f, 3.0f } }, 12.0f, 3.0f, "the magnitude, at once" },
        { { { 10.0f, 10.0f }, { 0.0f, 0.0f } }, 9.0f, 9.0f, "one step down" },
        { { { 10.0f, 10.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } }, 7.0f, 7.0f, "a step per call" },
        { { { 10.0f, 10.0f }, { 8.5f, 0.0f } }, 9.0f, 9.0f, "a smaller fall than one step falls one step" },
        { { { 10.0f, 10.0f }, { 9.5f, 0.0f } }, 9.5f, 9.0f, "a fall of less than one step is taken as it is" },
        { { { 2.0f, 0.5f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } }, 1.0f, 1.0f, "never below 1" },
        { { { 0.0f, 0.0f } }, 1.0f, 1.0f, "the first zero report shows 1" },
        { { { 5.0f, 5.0f }, { 20.0f, 2.0f } }, 20.0f, 4.0f, "each level on its own" },
        { { { 10.0f, 10.0f }, { notANumber, infinity } }, 9.0f, 9.0f, "not a finite number counts as 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        onMessageThread ([&] {
            RoundMeter fresh (&globalData, {});
            for (const auto& [first, second] : c.calls)
                fresh.SetLevels (first, second);
            EXPECT_EQ (fresh.GetLevels().first, c.first);
            EXPECT_EQ (fresh.GetLevels().second, c.second);
        });
    }
}

// Worked case 10, 10: inner diameters 20 to 29 put orange at radius 11 and leave radius 7 clear;
// outer diameters 30 to 40 reach about radius 21, so 17 is blue and 23 is clear.
TEST_F (RoundMeterTest, RingsCoverTheDiametersTheLevelsGive)
{
    // Inner rings: diameters from 30 - level (at least 1) to 29, so orange
    // from radius (30 - level) / 2 - 1 to about 14. Outer rings: diameters 30
    // up to 30 + level, so blue from radius 14 to (30 + level) / 2 + 1.
    const struct
    {
        float first;
        float second;
        int orangeAt;
        int clearInsideAt;
        int blueAt;
        int clearOutsideAt;
    } cases[] = {
        { 10.0f, 10.0f, 11, 7, 17, 23 },
        { 20.0f, 1.0f, 8, 2, 15, 19 },
        { 29.0f, 20.0f, 3, -1, 22, 28 },
        { 45.0f, 45.0f, 3, -1, 27, 33 }, // both limited to the boundary's 30
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + ", " + juce::String (c.second));
        onMessageThread ([&] {
            RoundMeter fresh (&globalData, SolidImage (80, 48, faceColour));
            fresh.setSize (155, 90);
            fresh.SetLevels (c.first, c.second);
            const auto image = Snapshot (fresh);

            EXPECT_TRUE (IsOrange (AtRadius (image, c.orangeAt))) << AtRadius (image, c.orangeAt).toDisplayString (true);
            // A clearInsideAt of -1 marks cases whose inner rings reach the centre (30 - 29 = 1,
            // or the level limited to 30 giving the minimum diameter 1), so no inner pixel is
            // clear.
            if (c.clearInsideAt >= 0)
            {
                EXPECT_TRUE (IsFace (AtRadius (image, c.clearInsideAt)));
            }
            EXPECT_TRUE (IsBlue (AtRadius (image, c.blueAt))) << AtRadius (image, c.blueAt).toDisplayString (true);
            EXPECT_TRUE (IsFace (AtRadius (image, c.clearOutsideAt)));
        });
    }
}

TEST_F (RoundMeterTest, ShowsOnlyItsGreyFaceWhileDeactivated)
{
    onMessageThread ([&] {
        RoundMeter coloured (&globalData, SolidImage (80, 48, juce::Colour (0xff2060c0)));
        coloured.setSize (155, 90);
        coloured.SetLevels (20.0f, 20.0f);

        auto image = Snapshot (coloured);
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff2060c0)) << "the face in colour";
        EXPECT_TRUE (IsOrange (AtRadius (image, 8)));

        globalData.deactivate = true;
        image = Snapshot (coloured);
        // Radius -40 samples the face left of the rings and 0 the centre; every sample must be
        // grey.
        for (const auto r : { -40, 0, 8, 15, 25 })
        {
            SCOPED_TRACE (r);
            EXPECT_TRUE (IsGrey (AtRadius (image, r))) << AtRadius (image, r).toDisplayString (true);
        }
        EXPECT_EQ (coloured.GetLevels().first, 20.0f) << "the levels are kept for later";
    });
}

TEST_F (RoundMeterTest, LevelsSetOnAWorkerAreRepaintedOnTheMessageThreadWhileShown)
{
    RepaintProbe* probe = nullptr;
    std::unique_ptr<juce::Component> editor; // stands in for the editor
    onMessageThread ([&] {
        editor = std::make_unique<juce::Component>();
        EXPECT_FALSE (meter->IsRepaintClockRunning()) << "no clock while no editor shows the meter";
        editor->addAndMakeVisible (*meter);
        EXPECT_TRUE (meter->IsRepaintClockRunning());
        probe = new RepaintProbe(); // owned by the meter
        // The probe stands in as the cached image, so it sees each repaint and the thread it runs
        // on.
        meter->setCachedComponentImage (probe);
    });

    // The worker is joined before waiting, so any repaint counted afterwards must come from the
    // message thread through the running clock.
    std::thread ([this] { meter->SetLevels (25.0f, 25.0f); }).join();
    EXPECT_TRUE (waitUntil ([&] { return probe->Repaints() > 0; }, 5000));
    EXPECT_EQ (probe->RepaintsOffMessageThread(), 0);

    onMessageThread ([&] { editor->removeChildComponent (meter.get()); });
    EXPECT_TRUE (waitUntil ([&] { return ! onMessageThreadResult ([&] { return meter->IsRepaintClockRunning(); }); }, 5000));
    onMessageThread ([&] { editor.reset(); });
}

// A device reporting a steady level sends the same levels every 10 ms: the meter (and the
// pictures around it) is repainted only when what it shows changes.
TEST_F (RoundMeterTest, RepaintsOnlyWhenTheLevelsChange)
{
    onMessageThread ([&] {
        auto* probe = new RepaintProbe(); // owned by the meter
        meter->setCachedComponentImage (probe);
        meter->setVisible (true); // a hidden component repaints nothing
        // Counts are taken relative to this baseline, since making the meter visible may itself
        // repaint.
        const auto shown = probe->Repaints();
        const struct
        {
            float first, second;
            int repaints;
        } steps[] = {
            { 25.0f, 25.0f, 1 },
            { 25.0f, 25.0f, 1 }, // the same again
            { 25.0f, 0.0f, 2 },  // level 2 falls by 1
            { 30.0f, 24.0f, 3 },
        };
        for (const auto& step : steps)
        {
            // The repeated 25, 25 changes nothing; 25, 0 lowers the second level to 24; 30, 24
            // raises the first to 30. Each of those changes costs one repaint.
            meter->SetLevels (step.first, step.second);
            meter->RepaintIfChanged();
            EXPECT_EQ (probe->Repaints() - shown, step.repaints) << step.first << ", " << step.second;
        }
    });
}

TEST_F (RoundMeterTest, AWorkerMaySetLevelsWhileTheMessageThreadPaints)
{
    std::atomic<bool> feeding { true };
    std::thread worker ([&] {
        for (int i = 0; i < 2000; ++i)
            meter->SetLevels ((float) (i % 40), (float) (i % 13));
        // Fifty zero reports take any level below 40 down to 1, and 33, 3 then rises at once, so
        // the final levels are known whatever the interleaving.
        for (int i = 0; i < 50; ++i)
            meter->SetLevels (0.0f, 0.0f); // down to 1 from anywhere
        meter->SetLevels (33.0f, 3.0f);
        feeding = false;
    });

    // Snapshot and RepaintIfChanged run on the message thread again and again while the worker
    // writes, so both threads touch the levels at the same time.
    while (feeding)
        onMessageThread ([&] {
            Snapshot (*meter);
            meter->RepaintIfChanged();
        });
    worker.join();

    EXPECT_EQ (meter->GetLevels().first, 33.0f);
    EXPECT_EQ (meter->GetLevels().second, 3.0f);
}
