/*
 * Checks that the marker fills a red square in its top-left corner whose side grows with the
 * scale, and leaves the rest of a 60 by 60 component transparent.
 */
#include "UI/ManuelOverWriteBtn.h"

#include "Rendering.h"

#include <gtest/gtest.h>

// The sides follow 8 * (1 + scale), truncated: 0 gives 8, 0.1 gives 8.8 truncated to 8, 0.5 gives
// 12, and 5 gives 48.
TEST (ManuelOverWriteBtn, FillsARedSquareThatGrowsWithTheScale)
{
    const struct
    {
        float scale;
        int side;
    } cases[] = {
        { 0.0f, 8 },
        { 0.1f, 8 }, // 8.8, truncated
        { 0.5f, 12 },
        { 1.0f, 16 },
        { 5.0f, 48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        onMessageThread ([&] {
            ManuelOverWriteBtn marker (3);
            marker.SetScale (c.scale);
            marker.setSize (60, 60);
            const auto image = Snapshot (marker);

            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                {
                    // Pixels inside the square must be opaque pure red. Pixels outside it must be
                    // fully transparent.
                    const auto inside = x < c.side && y < c.side;
                    if (inside)
                        ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xffff0000)) << x << ", " << y;
                    else
                        ASSERT_TRUE (IsTransparent (image, x, y)) << x << ", " << y;
                }
        });
    }
}
