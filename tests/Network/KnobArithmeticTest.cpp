/*
 * Checks KnobArithmetic's map from plugin entries to device knob ids, its scaling between plugin
 * fractions and each row's device range, and the exact text of /knob request paths. Rows are built
 * as a device would report them, so HasRange, DeviceValue and PluginValue all read the range from
 * the same rows.
 */
#include "Network/KnobArithmetic.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace KnobArithmetic;

// Rows 0..255 for the six knobs and the lamp 0..1, as a device reports them.
Rows DeviceRows()
{
    Rows rows {};
    for (auto& row : rows)
        row = { 0.0f, 255.0f, 0.0f, 0.0f, 0.0f };
    rows[lampRow] = { 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    // Rows 10 and up are cleared to all zero, so an id such as 12 stands for a knob the device
    // never reported.
    for (size_t id = 10; id < rows.size(); ++id)
        rows[id] = {};
    return rows;
}
} // namespace

TEST (KnobArithmetic, MapsEveryEntryToItsDeviceKnob)
{
    const int expected[] = { 2, 4, 6, 1, 3, 5, noDeviceKnob, noDeviceKnob, 0, noDeviceKnob, noDeviceKnob };
    for (int entry = 0; entry <= 10; ++entry)
        EXPECT_EQ (DeviceKnobId (entry), expected[entry]) << entry;
}

TEST (KnobArithmetic, ScalesBothWaysThroughTheDeviceRange)
{
    auto rows = DeviceRows();
    // Worked case for id 3: 0.9 of 20..120 gives 20 + 0.9 × 100 = 110, and reading the stored 110
    // back gives (110 − 20) / 100 = 0.9.
    rows[3] = { 110.0f, 120.0f, 20.0f, 0.0f, 0.0f };
    rows[4] = { 7.0f, 7.0f, 7.0f, 0.0f, 0.0f };
    rows[5] = { 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f };

    const struct
    {
        int id;
        bool hasRange;
        float plugin;
        float device;
    } cases[] = {
        { 2, true, 1.0f, 255.0f }, // full scale reaches the maximum
        { 2, true, 0.6f, 153.0f },
        { 3, true, 0.9f, 110.0f }, // 20..120
        { 4, false, 0.0f, 0.0f },  // maximum = minimum: no range
        { 5, false, 0.0f, 0.0f },  // infinite span
        { 12, false, 0.0f, 0.0f }, // never reported
        { -1, false, 0.0f, 0.0f },
        { 15, false, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (HasRange (rows, c.id), c.hasRange);
        if (! c.hasRange)
            continue;
        EXPECT_FLOAT_EQ (DeviceValue (rows, c.id, c.plugin), c.device);
        // Only row 3 holds a value above its minimum; row 2 holds 0 and so reads back as 0.
        EXPECT_NEAR (PluginValue (rows, c.id), c.id == 3 ? 0.9f : 0.0f, 1e-6f);
    }
}

TEST (KnobArithmetic, BuildsTheExactRequestPaths)
{
    // After the first value, later values are cut toward zero (63.75 to 63, −2.9 to −2) and NaN
    // goes out as 0; SendAllPath sends 0.5 × 255 = 127.5 per knob in the device order 2, 4, 6, 1,
    // 3, 5 of entries 0..5, and 1e20 comes out as 2147483520, the largest float below 2^31.
    const struct
    {
        const char* name;
        std::string path;
        const char* expected;
    } cases[] = {
        { "one knob keeps its fraction", KnobPath ({ { 2, 153.0f } }), "/knob?2/153" },
        { "later values are integers", KnobPath ({ { 6, 127.5f }, { 1, 63.75f } }), "/knob?6/127.5/1/63" },
        { "toward zero", KnobPath ({ { 0, 0.0f }, { 3, -2.9f } }), "/knob?0/0/3/-2" },
        { "nothing to send", KnobPath ({}), "" },
        { "not a number is sent as 0", KnobPath ({ { 2, 1.0f }, { 4, std::numeric_limits<float>::quiet_NaN() } }), "/knob?2/1/4/0" },
        { "send all at full scale", SendAllPath ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }), "/knob?2/127.5/4/127.5/6/127.5/1/127.5/3/127.5/5/127.5/" },
        { "brightness", BrightnessPath (42.7f), "/knob?9/42" },
        { "huge brightness", BrightnessPath (1e20f), "/knob?9/2147483520" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.path, c.expected);
    }
}
