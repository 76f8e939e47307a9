/*
 * Tests GlobalData together with a real SafeAndLoad that writes GuiSettings.txt. The tests cover
 * the starting values, the address split into display octets, flags that can be taken once, the
 * derived frame period, index checks on lists, and when a settings change reaches the file. Each
 * test builds a fresh Record, which hands the data a GUI settings writer bound to its SafeAndLoad,
 * so setters that save write to the real file.
 */
#include "Core/GlobalData.h"

#include "Core/SafeAndLoad.h"

#include <gtest/gtest.h>

namespace
{
struct Record
{
    std::shared_ptr<const ProductProfile> profile = std::make_shared<KlangwolkendeckeProfile>();
    GlobalData data { profile };
    // SafeAndLoad is held by shared_ptr because GuiSettingsWriterFor is given that pointer.
    std::shared_ptr<SafeAndLoad> settings = std::make_shared<SafeAndLoad> (&data, profile.get());

    Record()
    {
        data.isMaster = true;
        data.SetGuiSettingsWriter (SafeAndLoad::GuiSettingsWriterFor (settings));
    }

    juce::File SettingsFile() const
    {
        // A second SafeAndLoad is built only to ask for the settings folder. The const_cast is
        // needed because its constructor takes a non-const GlobalData pointer.
        return SafeAndLoad (const_cast<GlobalData*> (&data), profile.get()).SettingsFolder().getChildFile ("GuiSettings.txt");
    }
};
} // namespace

TEST (GlobalData, StartsWithTheDocumentedValues)
{
    Record r;
    EXPECT_FLOAT_EQ (r.data.guiSize, 0.1f);
    EXPECT_FLOAT_EQ (r.data.knobResolution, 0.001f);
    EXPECT_EQ (r.data.fps, 30);
    EXPECT_EQ (r.data.framePeriodMs, 33);
    EXPECT_TRUE (r.data.zeroPreset);
    EXPECT_EQ (r.data.displayState, 1);
    EXPECT_EQ (r.data.deviceMixValue, 10);
    EXPECT_EQ (r.data.savedMixValue, 10);
    EXPECT_TRUE (r.data.deviceCheckDone);
    EXPECT_TRUE (r.data.deviceFinderPending);
    EXPECT_FALSE (r.data.connected.IsSet());
    EXPECT_EQ (r.data.GetIp(), "");
    for (int i = 0; i < DeviceList::size; ++i)
        EXPECT_EQ (r.data.foundIps.Get (i), "");
    // A fresh Record writes nothing, so until something saves there is no settings file.
    EXPECT_FALSE (r.SettingsFile().exists());
}

TEST (GlobalData, SplitsTheAddressIntoSpacedOctets)
{
    const struct
    {
        const char* ip;
        const char* octets[4];
    } cases[] = {
        { "192.168.1.20", { "1 9 2 ", "1 6 8 ", "1 ", "2 0 " } },
        { "10.1", { "1 0 ", "1 ", "1 ", "1 " } },
        { "", { "", "", "", "" } },
    };
    // Each digit is followed by a space. When fewer than four parts are given, the remaining
    // octets repeat the last part, so "10.1" fills octets two to four with "1 ".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ip);
        Record r;
        r.data.SetIp (c.ip);
        EXPECT_EQ (r.data.GetIp(), c.ip);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (r.data.ipOctets[k].Get(), c.octets[k]);
    }
}

TEST (GlobalData, TakesAFlagOnce)
{
    Record r;
    r.data.newIpRequest.Raise();
    EXPECT_TRUE (r.data.newIpRequest.Take());
    // Take returns true only for the first call after Raise, because it clears the flag.
    EXPECT_FALSE (r.data.newIpRequest.Take());
}

TEST (GlobalData, WritesTheSerialWithTheNextSettingsChange)
{
    Record r;
    // SetSerial alone writes nothing. The next setter that saves (SetGuiSize) writes the whole
    // file with the serial in it, one "Name = value;" line each, ending in CRLF.
    r.data.SetSerial ("KWD0012345");
    EXPECT_FALSE (r.SettingsFile().exists());

    r.data.SetGuiSize (0.5f);
    EXPECT_EQ (r.SettingsFile().loadFileAsString(),
               "Size = 0.5;\r\nKnob Resolution = 0;\r\nSerial = KWD0012345;\r\nFPS = 30;\r\nZeroPreset = 1;\r\nMonoMode = 0;\r\n");
}

TEST (GlobalData, DerivesTheFramePeriodAndIgnoresRatesWithoutOne)
{
    const struct
    {
        int fps;
        int expectedFps;
        int periodMs;
    } cases[] = {
        { 60, 60, 16 },
        { 7, 7, 142 },
        { 0, 30, 33 },
        { -5, 30, 33 },
    };
    // The period is 1000 / fps truncated, so 60 gives 16 and 7 gives 142. Zero or negative rates
    // leave the defaults of 30 fps and 33 ms.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fps);
        Record r;
        r.data.SetFps (c.fps);
        EXPECT_EQ (r.data.fps, c.expectedFps);
        EXPECT_EQ (r.data.framePeriodMs, c.periodMs);
    }
}

TEST (GlobalData, SavesAChangedFrameRateOnce)
{
    Record r;
    r.data.SetFps (60);
    EXPECT_TRUE (r.data.SaveGuiSettingsIfChanged());
    EXPECT_TRUE (r.SettingsFile().loadFileAsString().contains ("FPS = 60;"));
    // The first call writes because SetFps changed the rate. The second call returns false because
    // nothing has changed since that save.
    EXPECT_FALSE (r.data.SaveGuiSettingsIfChanged());
}

TEST (GlobalData, RefusesIndexesOutsideItsLists)
{
    Record r;
    for (int index : { -1, 99, 1000 })
    {
        SCOPED_TRACE (index);
        EXPECT_FALSE (r.data.deviceNames.Set (index, "x"));
        EXPECT_EQ (r.data.deviceNames.Get (index), "");
        // Negative indexes are passed as they are. The other indexes are offset past knobSlots, so
        // the knob list sees 99 and 1000 beyond its end.
        r.data.SetKnobValue (index < 0 ? index : GlobalData::knobSlots + index, 0.5f);
    }
    // 98 is accepted where 99 was refused, so the last valid index of deviceNames is 98.
    EXPECT_TRUE (r.data.deviceNames.Set (98, "last"));
    EXPECT_EQ (r.data.deviceNames.Get (98), "last");
}
