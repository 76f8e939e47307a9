#include "UI/Knob.h"

#include "Rendering.h"

#include <gtest/gtest.h>

namespace
{
constexpr int frameSide = 10;

// A strip of frameCount square frames, frame f filled with red f, green 255 - f.
juce::Image NumberedStrip (int frameCount)
{
    juce::Image strip (juce::Image::ARGB, frameSide, frameSide * frameCount, false);
    juce::Graphics g (strip);
    for (int f = 0; f < frameCount; ++f)
    {
        g.setColour (juce::Colour ((juce::uint8) f, (juce::uint8) (255 - f), (juce::uint8) 7));
        g.fillRect (0, f * frameSide, frameSide, frameSide);
    }
    return strip;
}

// The processor's knob setup.
std::unique_ptr<Knob> MakeKnob (int side)
{
    auto knob = std::make_unique<Knob> (0);
    knob->setRange (0.0, 1.0, 0.01);
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    knob->setSize (side, side);
    return knob;
}

int ShownFrame (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getRed();
}
} // namespace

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
        SCOPED_TRACE (juce::String (c.frameCount) + " frames, value " + juce::String (c.value) + ", side " + juce::String (c.side));
        onMessageThread ([&] {
            auto knob = MakeKnob (c.side);
            knob->SetFilmstrip (NumberedStrip (c.frameCount), c.frameCount);
            knob->setValue (c.value, juce::dontSendNotification);

            const auto image = Snapshot (*knob);
            EXPECT_EQ (ShownFrame (image, c.side / 2, c.side / 2), c.frame);
            EXPECT_EQ (ShownFrame (image, 1, 1), c.frame);
            EXPECT_EQ (ShownFrame (image, c.side - 2, c.side - 2), c.frame);
        });
    }
}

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
            if (c.strip.isValid() || c.frameCount > 0)
                knob->SetFilmstrip (c.strip, c.frameCount);

            const auto image = Snapshot (*knob);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_TRUE (IsTransparent (image, x, y)) << x << ", " << y;
        });
    }
}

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

        knob->mouseUp (MouseEventAt (*knob, end, juce::ModifierKeys(), start));
        EXPECT_FALSE (knob->IsDragging());
    });
}
