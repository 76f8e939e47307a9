/*
 * Checks that the filmstrip knob draws the frame its value selects, draws nothing when it has no
 * usable strip, reports a drag while it lasts, and snaps a person's input to its step while a
 * value set in code stays as set. NumberedStrip stacks square frames vertically and fills frame f
 * with red f, so the red of any snapshot pixel gives the index of the frame drawn. MakeKnob gives
 * every test the same knob setup. All component work runs inside onMessageThread.
 */
#include "UI/Knob.h"

#include "Rendering.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each frame is frameSide pixels square, so the strip is frameSide wide and frameSide * frameCount
// tall.
constexpr int frameSide = 10;

// A strip of frameCount square frames, frame f filled with red f, green 255 - f.
juce::Image NumberedStrip (int frameCount)
{
    juce::Image strip (juce::Image::ARGB, frameSide, frameSide * frameCount, false);
    juce::Graphics g (strip);
    for (int f = 0; f < frameCount; ++f)
    {
        // The red channel is a uint8, so frame indices stay readable only for counts up to 256;
        // the tests use at most 180.
        g.setColour (juce::Colour ((juce::uint8) f, (juce::uint8) (255 - f), (juce::uint8) 7));
        g.fillRect (0, f * frameSide, frameSide, frameSide);
    }
    return strip;
}

// The processor's knob setup.
std::unique_ptr<Knob> MakeKnob (int side)
{
    auto knob = std::make_unique<Knob> (0);
    // An interval of 0 leaves the slider itself unquantised, so any stepping comes from SetStep.
    knob->setRange (0.0, 1.0, 0.0);
    knob->SetStep (0.01);
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    knob->setSize (side, side);
    return knob;
}

// Reads back the frame index that NumberedStrip wrote into the red channel.
int ShownFrame (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getRed();
}
} // namespace

// The expected frames match value * (frameCount - 1) truncated. For example 0.5 * 179 = 89.5 gives
// 89, 0.99 * 179 = 177.21 gives 177, and 0.5 * 149 = 74.5 gives 74. With one frame, value * 0 is
// always frame 0.
TEST (Knob, ShowsTheFrameOfItsValue)
{
    const struct
    {
        int frameCount;
        double value;
        int side;
        int frame;
    } cases[] = {
        { 180, 0.0, 10, 0 },
        { 180, 0.01, 10, 1 },   // 1.79
        { 180, 0.5, 10, 89 },   // 89.5
        { 180, 0.99, 10, 177 }, // 177.21
        { 180, 1.0, 10, 179 },  // the last frame
        { 150, 0.5, 10, 74 },   // the logo strip's count: 74.5
        { 1, 0.0, 10, 0 },      // one frame shows at every value
        { 1, 1.0, 10, 0 },
        { 180, 0.5, 40, 89 }, // the frame is scaled to the knob
    };

    for (const auto& c : cases)
    {
        // The trace names the failing case, since every case runs through the same assertions.
        SCOPED_TRACE (juce::String (c.frameCount) + " frames, value " + juce::String (c.value) + ", side " + juce::String (c.side));
        onMessageThread ([&] {
            auto knob = MakeKnob (c.side);
            knob->SetFilmstrip (NumberedStrip (c.frameCount), c.frameCount);
            knob->setValue (c.value, juce::dontSendNotification);

            const auto image = Snapshot (*knob);
            // Sampling the centre and two opposite corners checks that the whole knob shows one
            // frame, scaled up in the 40-pixel case.
            EXPECT_EQ (ShownFrame (image, c.side / 2, c.side / 2), c.frame);
            EXPECT_EQ (ShownFrame (image, 1, 1), c.frame);
            EXPECT_EQ (ShownFrame (image, c.side - 2, c.side - 2), c.frame);
        });
    }
}

// The three cases cover no strip at all, an invalid image with a frame count, and a valid strip
// with no frames.
TEST (Knob, DrawsNothingWithoutAFilmstrip)
{
    const struct
    {
        juce::Image strip;
        int frameCount;
        const char* why;
    } cases[] = {
        { {}, 0, "never given a strip" },
        { juce::Image(), 180, "a strip that did not decode" },
        { NumberedStrip (4), 0, "no frames" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        onMessageThread ([&] {
            auto knob = MakeKnob (20);
            // The strip is skipped only when both the image and the count are empty, so the first
            // case really never calls SetFilmstrip.
            if (c.strip.isValid() || c.frameCount > 0)
                knob->SetFilmstrip (c.strip, c.frameCount);

            const auto image = Snapshot (*knob);
            // Every pixel of the 20 by 20 knob must be transparent. ASSERT stops at the first
            // opaque one and reports its position.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_TRUE (IsTransparent (image, x, y)) << x << ", " << y;
        });
    }
}

// The drag starts at the knob's centre (20, 20) and ends 10 pixels right and 10 up at (30, 10).
// Both directions count for a horizontal-vertical rotary drag.
TEST (Knob, ADragTurnsItAndIsReportedWhileItLasts)
{
    onMessageThread ([] {
        auto knob = MakeKnob (40); // without a strip: it still takes input
        knob->setValue (0.5);
        const juce::Point<float> start { 20.0f, 20.0f }, end { 30.0f, 10.0f };
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

        EXPECT_FALSE (knob->IsDragging());
        knob->mouseDown (MouseEventAt (*knob, start, held, start));
        knob->mouseDrag (MouseEventAt (*knob, end, held, start));
        EXPECT_TRUE (knob->IsDragging());
        EXPECT_GT (knob->getValue(), 0.5) << "up and to the right turns it up";

        // The release carries no buttons, and it must end the drag that mouseDown and mouseDrag
        // started.
        knob->mouseUp (MouseEventAt (*knob, end, juce::ModifierKeys(), start));
        EXPECT_FALSE (knob->IsDragging());
    });
}

// Each step is tried with a drag, the wheel and the arrow keys. The start value is never a
// multiple of the step, so a value left on a step shows that the input was snapped. A step of 0
// must fall back to unstepped input.
TEST (Knob, APersonsDragWheelAndKeysGoInItsStepWhatItIsSetToStaysAsItIs)
{
    const struct
    {
        double step;
        const char* what;
    } cases[] = {
        { 0.0001, "the finest resolution, 1" },
        { 0.003, "resolution 30" },
        { 0.1, "the coarsest resolution, 1000" },
        { 0.0, "resolution 0, below the range, from a damaged settings file" },
    };
    // 200 / 255 is about 0.7843, which is not a multiple of 0.0001, 0.003 or 0.1.
    const double start = 200.0 / 255.0; // a device value, on no step
    const juce::Point<float> centre { 20.0f, 20.0f };
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto onStep = [&] (double value) {
            // A value counts as on the step when value / step lies within 1e-6 of a whole number.
            // With step 0, every value passes.
            return c.step == 0.0 || std::abs (value / c.step - std::round (value / c.step)) < 1e-6;
        };
        onMessageThread ([&] {
            // The value is set before the step, so a new step must leave an off-step value
            // untouched (checked just below with EXPECT_EQ).
            const auto fresh = [&] {
                auto knob = MakeKnob (40);
                knob->setValue (start, juce::dontSendNotification);
                knob->SetStep (c.step);
                return knob;
            };

            // A new step, or a click that does not move, leaves the value where it is.
            auto knob = fresh();
            EXPECT_EQ (knob->getValue(), start);
            knob->mouseDown (MouseEventAt (*knob, centre, held, centre));
            knob->mouseUp (MouseEventAt (*knob, centre, juce::ModifierKeys(), centre));
            EXPECT_EQ (knob->getValue(), start);

            // A drag up and to the right lands on the step above.
            knob = fresh();
            const juce::Point<float> end { 30.0f, 10.0f };
            knob->mouseDown (MouseEventAt (*knob, centre, held, centre));
            knob->mouseDrag (MouseEventAt (*knob, end, held, centre));
            knob->mouseUp (MouseEventAt (*knob, end, juce::ModifierKeys(), centre));
            EXPECT_GT (knob->getValue(), start);
            EXPECT_TRUE (onStep (knob->getValue())) << knob->getValue();

            // The wheel, turned a little, goes one step (without a step, as far as it turned).
            knob = fresh();
            knob->mouseWheelMove (MouseEventAt (*knob, centre, juce::ModifierKeys(), centre), { 0.0f, 0.01f, false, false, false });
            EXPECT_TRUE (onStep (knob->getValue())) << knob->getValue();
            EXPECT_GT (knob->getValue(), start);
            // The wheel result may exceed start by at most the small raw wheel movement allowance
            // plus one and a half steps. With step 0.1: 0.7843 + 0.0015 + 0.15 = 0.9358, and the
            // step above, 0.8, fits under it.
            EXPECT_LE (knob->getValue(), start + 0.0015 + 1.5 * c.step + 1e-9);

            // An arrow key goes one step (without a step, 1% of the range), each way.
            knob = fresh();
            EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
            const auto up = knob->getValue();
            EXPECT_TRUE (onStep (up)) << up;
            EXPECT_GT (up, start);
            // With step 0.003, start / 0.003 is about 261.44, so the step above is 262 * 0.003 =
            // 0.786. That is under start + 0.0045. Without a step, up must be at most start +
            // 0.01.
            EXPECT_LE (up, start + (c.step > 0.0 ? 1.5 * c.step : 0.01) + 1e-9);
            EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
            // Left goes one step down from up. Without a step it undoes the 0.01 and returns to
            // start.
            EXPECT_NEAR (knob->getValue(), c.step > 0.0 ? up - c.step : start, 1e-9);
            // Shift with an arrow is not handled, so keyPressed must return false and leave the
            // key to others.
            EXPECT_FALSE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
        });
    }
}
