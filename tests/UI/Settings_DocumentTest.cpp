/*
 * Checks the preferences window against one set of InstanceParts: each change made on its plugin
 * and device pages must reach parts.data, raise the matching flag and appear in GuiSettings.txt.
 * The fixture gives the data a settings writer in SetUp, opens windows through a shared
 * SecondaryWindows on the message thread, and closes them all in TearDown. Flags are read with
 * Take, and each test reads them in the order its changes were made.
 */
#include "UI/Settings_Document.h"

#include "DeviceTestSupport.h"
#include "UI/SecondaryWindows.h"
#include "UI/Settings_Device.h"
#include "UI/Settings_Plugin.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class Preferences : public testing::Test
{
protected:
    // The writer is set before any window opens, so the first change already has somewhere to be
    // written.
    void SetUp() override { parts.data->SetGuiSettingsWriter (SafeAndLoad::GuiSettingsWriterFor (parts.settings)); }

    void TearDown() override
    {
        onMessageThread ([this] { windows->CloseAll(); });
    }

    Settings_Document& Open()
    {
        return *onMessageThreadResult ([this] {
            // The window is owned by windows; the returned reference stays usable until CloseAll
            // in TearDown.
            auto& window = windows->Add (std::make_unique<Settings_Document> ("Klangwolkendecke Preferences", juce::Colours::white, parts.data));
            window.ShowAtMouse (Settings_Document::windowWidth, Settings_Document::windowHeight, false);
            return &window;
        });
    }

    juce::String SettingsText() const
    {
        return SafeAndLoad (parts.data.get(), parts.profile.get()).SettingsFolder().getChildFile ("GuiSettings.txt").loadFileAsString();
    }

    // Lets asynchronous notifications of the window's controls arrive.
    static void Settle()
    {
        // Each empty round trip lets messages queued by the round before run, so notifications
        // posted in turn by the controls have arrived.
        for (int i = 0; i < 3; ++i)
            onMessageThread ([] {});
    }

    InstanceParts parts;
    std::shared_ptr<SecondaryWindows> windows = std::make_shared<SecondaryWindows>();
};
} // namespace

TEST_F (Preferences, ThePluginPageWritesEveryChangeIntoTheSettings)
{
    auto& page = Open().GetPluginPage();
    Settle();

    // sendNotificationSync runs the slider's listener inside this call, so the checks below need
    // no Settle.
    onMessageThread ([&] { page.GetSizeSlider().setValue (2.5, juce::sendNotificationSync); });
    EXPECT_FLOAT_EQ (parts.data->guiSize, 2.5f);
    EXPECT_TRUE (parts.data->resizeRequest.Take());
    EXPECT_TRUE (SettingsText().contains ("Size = 2.5;"));

    onMessageThread ([&] { page.GetResolutionSlider().setValue (1000.0, juce::sendNotificationSync); });
    EXPECT_FLOAT_EQ (parts.data->knobResolution, 1000.0f);
    EXPECT_TRUE (parts.data->knobResolutionChanged.Take());
    EXPECT_TRUE (SettingsText().contains ("Knob Resolution = 1000;"));

    for (const bool on : { false, true, false })
    {
        onMessageThread ([&] { page.GetEmptyPresetToggle().setToggleState (on, juce::sendNotificationSync); });
        EXPECT_EQ (parts.data->zeroPreset, on);
        // Each state, off, on and off again, is written at once, not only the first change.
        EXPECT_TRUE (SettingsText().contains (on ? "ZeroPreset = 1;" : "ZeroPreset = 0;"));
    }
}

TEST_F (Preferences, OpeningStoresTheWindowSizeAgainOnlyWhenItIsOffTheSlidersStart)
{
    for (const float size : { 0.1f, 0.0f })
    {
        SCOPED_TRACE (size);
        parts.data->guiSize = size;
        // Cleared so that only the opening of the window can raise it.
        parts.data->resizeRequest.Clear();
        auto& window = Open();
        Settle();
        // A size of 0.1 raises the request and 0.0 does not; the stored size stays as it was in
        // both cases.
        EXPECT_EQ (parts.data->resizeRequest.IsSet(), size != 0.0f);
        EXPECT_FLOAT_EQ (parts.data->guiSize, size);
        EXPECT_EQ (onMessageThreadResult ([&] { return window.GetTabs().getCurrentTabIndex(); }), 0);
    }
}

TEST_F (Preferences, TheBrightnessSliderWaitsForTheDevicesRange)
{
    auto& page = Open().GetDevicePage();
    Settle();
    auto& slider = page.GetBrightnessSlider();
    EXPECT_FALSE (onMessageThreadResult ([&] { return slider.isEnabled(); })) << "no range reported yet";
    EXPECT_FALSE (parts.data->brightnessChanged.IsSet());

    // The device reports its range while the window is open.
    parts.data->brightness = 80.0f;
    parts.data->brightnessMin = 0.0f;
    parts.data->brightnessMax = 100.0f;
    // Polls the slider on the message thread for up to 5000 ms until the range enables it.
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return slider.isEnabled(); }); }, 5000));
    Settle();
    EXPECT_EQ (onMessageThreadResult ([&] { return slider.getMaximum(); }), 100.0);
    EXPECT_EQ (onMessageThreadResult ([&] { return slider.getValue(); }), 80.0);
    // Take consumes the flag, so the later Take shows a second, separate send.
    EXPECT_TRUE (parts.data->brightnessChanged.Take()) << "the value is sent to the device again once";

    onMessageThread ([&] { slider.setValue (42.0, juce::sendNotificationSync); });
    EXPECT_TRUE (parts.data->brightnessChanged.Take());
    EXPECT_FLOAT_EQ (parts.data->brightness, 42.0f);
}
