#include "UI/ClippingLed.h"

#include "Rendering.h"

#include <gtest/gtest.h>

TEST (ClippingLed, DrawsARedDotThatGrowsWithTheScale)
{
    // The dot is the circle in (5, 5, d, d) with an outline d thick: centre
    // 5 + d / 2, radius d. Probes lie wholly inside or wholly outside it.
    const struct
    {
        float scale;
        std::vector<juce::Point<int>> red;
        std::vector<juce::Point<int>> clear;
    } cases[] = {
        { 0.0f, { { 7, 7 }, { 11, 7 }, { 7, 3 }, { 3, 7 } }, { { 13, 7 }, { 7, 1 }, { 0, 0 }, { 20, 20 } } },
        { 1.0f, { { 9, 9 }, { 18, 10 }, { 10, 1 }, { 1, 9 } }, { { 21, 10 }, { 10, 21 }, { 1, 1 }, { 30, 30 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        onMessageThread ([&] {
            ClippingLed led;
            led.SetScale (c.scale);
            led.setSize (40, 40);
            const auto image = Snapshot (led);

            for (const auto& p : c.red)
                EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colour (0xffff0000)) << p.toString();
            for (const auto& p : c.clear)
                EXPECT_TRUE (IsTransparent (image, p.x, p.y)) << p.toString();
        });
    }
}
