// The knob resolution of the preferences in the built plug-ins in a host, changed as a person
// changes it, beside a simulated device whose knobs stand off every step: the change moves no
// knob (the device is sent nothing, the host keeps its values), and a drag afterwards moves
// the knob in the new step, to the device and the host alike.
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include "DeviceSimulator.h"
#include "HostPlayer.h"
#include "PluginWindow.h"
#include "PopupMenuTestSupport.h"
#include "RealInput.h"
#include "ScreenInput.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

namespace
{
using Format = TestHost::Format;
using PluginWindow::Base;

constexpr int waitMs = 30000;

// The plug-in's knobs 0 to 5 (PreDelay, Density, Mix, Input, Size, Decay) on the device, and
// where the device holds them (of 0 to 255): on no step of any resolution.
constexpr std::array<int, 6> deviceIds { 2, 4, 6, 1, 3, 5 };
constexpr std::array<int, 6> deviceValues { 200, 64, 50, 128, 100, 180 };

const juce::Point<int> preDelayKnob = Base (193, 40); // the centre of the first knob
const char* const preferencesTitle = "Klangwolkendecke Preferences";

/** How the resolution changes: the box of the "Poti resolution" slider takes a typed value,
    or its thumb is dragged from the left end (1) to the middle, as a hand does, passing
    every value between. The file may hold a resolution when the plug-in starts. */
struct ResolutionChange
{
    const char* name;
    int resolutionAtStart; // in "GuiSettings.txt"; 0: no file
    int typed;             // 0: dragged
};

const ResolutionChange changes[] = {
    { "Finest", 1000, 1 },
    { "Coarsest", 0, 1000 },
    { "DraggedToTheMiddle", 0, 0 },
};

constexpr int middleResolution = 500;

juce::File SettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke/1");
}

/** The resolution the settings file holds; 0 when there is none. */
int SavedResolution()
{
    const auto text = SettingsFolder().getChildFile ("GuiSettings.txt").loadFileAsString();
    const auto key = text.indexOf ("Knob Resolution = ");
    return key < 0 ? 0 : text.substring (key).fromFirstOccurrenceOf ("= ", false, false).getIntValue();
}

/** Whether a device value (0 to 255) is a whole number of steps of the plug-in's 0 to 1. The
    request writes it with six significant digits. */
bool OnStep (double deviceValue, double step)
{
    const auto steps = std::round (deviceValue / 255.0 / step);
    return std::abs (deviceValue - steps * step * 255.0) < 0.01;
}

/** Where the preferences window shows its "Plugin" tab and, on that page, the resolution
    slider's value box and track, in the window: laid out here by the framework as the
    plug-in's framework lays out its window (tabs of depth 30 at the top of the 400 x 220
    tabbed component at 10, 10; the slider at 90, 104, 220 x 24 with its 80 x 20 box left). */
struct PreferencesLayout
{
    juce::Point<int> pluginTab;
    juce::Point<int> valueBox;
    juce::Point<int> resolutionOne;    // the thumb at the left end
    juce::Point<int> resolutionMiddle; // where the drag ends

    static PreferencesLayout Make()
    {
        return onMessageThreadResult ([] {
            juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
            tabs.setTabBarDepth (30);
            for (const auto* name : { "Device", "Plugin" })
                tabs.addTab (name, juce::Colours::grey, new juce::Component(), true);
            tabs.setBounds (10, 10, 400, 220);
            tabs.setCurrentTabIndex (1);
            const auto& bar = tabs.getTabbedButtonBar();
            const auto page = tabs.getPosition() + tabs.getTabContentComponent (1)->getPosition();

            juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
            slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
            slider.setRange (1.0, 1000.0, 1.0);
            slider.setBounds (90, 104, 220, 24);
            const auto layout = slider.getLookAndFeel().getSliderLayout (slider);
            const auto track = layout.sliderBounds + page + slider.getPosition();
            const auto at = [&] (int resolution) {
                return juce::Point<int> (track.getX() + juce::roundToInt ((resolution - 1) / 999.0 * track.getWidth()), track.getCentreY());
            };

            PreferencesLayout result;
            result.pluginTab = tabs.getPosition() + bar.getPosition() + bar.getTabButton (1)->getBounds().getCentre();
            result.valueBox = page + slider.getPosition() + layout.textBoxBounds.getCentre();
            result.resolutionOne = at (1);
            result.resolutionMiddle = at (middleResolution);
            return result;
        });
    }
};

void PrintTo (const ResolutionChange& change, std::ostream* out)
{
    *out << change.name;
}

using Parameters = std::tuple<Format, ResolutionChange>;

std::string NameOf (const testing::TestParamInfo<Parameters>& info)
{
    return TestHost::NameOf (std::get<0> (info.param)) + std::get<1> (info.param).name;
}

/** The built plug-in of one format in the test host, playing as in a DAW, its window on the
    screen, its saved device answering inside the test's network. */
class KnobResolutionInHost : public testing::TestWithParam<Parameters>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.IsAvailable()) << "needs a display with the XTEST extension";

        DeviceSim::DeviceConfig config;
        for (size_t k = 0; k < deviceIds.size(); ++k)
            config.rows[(size_t) deviceIds[k]].value = deviceValues[k];
        device = std::make_unique<DeviceSim::DeviceSimulator> (config);
        ASSERT_TRUE (device->Start()) << device->GetError();

        // A repeat in the same process finds the last run's settings.
        ASSERT_TRUE (SettingsFolder().createDirectory());
        ASSERT_TRUE (SettingsFolder().getChildFile ("IP.txt").replaceWithText (juce::String (config.address)));
        const auto settingsFile = SettingsFolder().getChildFile ("GuiSettings.txt");
        ASSERT_TRUE (settingsFile.deleteFile());
        if (const auto start = Change().resolutionAtStart; start > 0)
            ASSERT_TRUE (settingsFile.replaceWithText ("Size = 0.1;\r\nKnob Resolution = " + juce::String (start) + ";\r\nSerial = "
                                                       + juce::String (config.identity.serial) + ";\r\nFPS = 30;\r\nZeroPreset = 1;\r\nMonoMode = 0;\r\n"));

        juce::String error;
        onMessageThread ([&] { instance = host.Load (GetFormat(), TestHost::PathOf (GetFormat()), 44100.0, 512, error); });
        ASSERT_NE (instance, nullptr) << error;

        player.emplace (*instance);
    }

    void TearDown() override
    {
        player.reset();
        CloseEditor();
        // JUCE's VST3 host may still run an event callback of the closed window that it
        // collected before the window closed; the instance outlives that round.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        onMessageThread ([&] { instance.reset(); });
        device.reset();
    }

    static Format GetFormat() { return std::get<0> (GetParam()); }
    static const ResolutionChange& Change() { return std::get<1> (GetParam()); }

    /** Opens the plug-in's window as a DAW does and waits for its main page. */
    void OpenEditor()
    {
        onMessageThread ([&] { editor = PluginWindow::ShowEditor (*instance, { 40, 40 }); });
        ASSERT_NE (editor, nullptr);
        window = PluginWindow::Window::Settled (screen, *editor, "resolution-" + NameOf ({ GetParam(), 0 }), waitMs);
        ASSERT_TRUE (window.has_value()) << "the window did not settle";
        ASSERT_TRUE (waitUntil ([&] { return window->MainPageShown(); }, waitMs)) << Saved ("main page");
    }

    void CloseEditor()
    {
        onMessageThread ([&] { editor.reset(); });
    }

    std::string Saved (const juce::String& what) const { return window->Saved (what); }

    float HostValue (int knob) const { return instance->getParameters()[knob]->getValue(); }

    std::array<float, 6> HostValues() const
    {
        std::array<float, 6> values {};
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = HostValue ((int) k);
        return values;
    }

    /** Whether the host has learnt every knob's value from the device. */
    bool HostHasTheDeviceValues() const
    {
        for (size_t k = 0; k < deviceIds.size(); ++k)
            if (std::abs (HostValue ((int) k) * 255.0f - (float) deviceValues[k]) > 1.5f)
                return false;
        return true;
    }

    std::string Requests() const
    {
        std::string paths;
        for (const auto& request : device->GetKnobRequests())
            paths += request.path + "\n";
        return paths;
    }

    /** Opens "Preferences", the menu's last item but one, at the mouse; the window's area on
        the screen. */
    std::optional<RealInput::Area> OpenPreferences()
    {
        if (! screen.OpenMenu (window->OnScreen (Base (30, 20)), window->Area(), waitMs).has_value())
            return std::nullopt;
        for (const auto* key : { "Up", "Up", "Return" })
            screen.PressKey (key);
        std::optional<RealInput::Area> shown;
        waitUntil ([&] {
            const auto windows = RealInput::WindowsOfThisProcess (preferencesTitle);
            if (! windows.empty())
                shown = windows.front();
            return shown.has_value();
        },
                   waitMs);
        return shown;
    }

    /** Escape, with the pointer on the window so that it has the keys (again when another
        program took them for a moment). */
    bool ClosePreferences (const RealInput::Area& preferences)
    {
        const auto shown = [] { return ! RealInput::WindowsOfThisProcess (preferencesTitle).empty(); };
        screen.MoveTo ({ preferences.x + preferences.width / 2, preferences.y + 10 });
        for (int attempt = 0; attempt < 5 && shown(); ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            screen.PressKey ("Escape");
            waitUntil ([&] { return ! shown(); }, 2000);
        }
        return ! shown();
    }

    /** On the "Plugin" page, types the resolution into the slider's box and presses Return, or
        drags the slider's thumb from its left end to the middle; again (the tab clicked once
        more) when the settings file does not show the change, as a person tries again.
        Returns the resolution the file shows then, 0 when it never did. */
    int ChangeResolution (const RealInput::Area& preferences)
    {
        const auto layout = PreferencesLayout::Make();
        const auto at = [&] (juce::Point<int> inWindow) { return juce::Point<int> (preferences.x, preferences.y) + inWindow; };
        const auto typed = Change().typed;
        const auto changed = [&] {
            // A drag passes every value on its way: only one beyond the last but one of its
            // moves is where it ended.
            return typed > 0 ? SavedResolution() == typed : SavedResolution() > middleResolution * 19 / 20;
        };
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            screen.Click (at (layout.pluginTab));
            std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the page is shown
            if (typed > 0)
            {
                screen.Click (at (layout.valueBox)); // the box's text is selected for typing
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                screen.Type (juce::String (typed));
                screen.PressKey ("Return");
            }
            else
            {
                screen.Drag (at (layout.resolutionOne), at (layout.resolutionMiddle));
            }
            if (waitUntil (changed, 5000))
                return SavedResolution();
        }
        return 0;
    }

    /** Drags until what the drag leads to has come. The window's last events may wait in the
        plug-in until the next one comes, so the pointer moves a pixel now and then meanwhile;
        a drag that still led nowhere is made again, as a person tries again. */
    bool DragUntil (juce::Point<int> from, juce::Point<int> to, const std::function<bool()>& arrived)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            screen.Drag (from, to);
            for (int nudge = 0; nudge < 10; ++nudge)
            {
                if (waitUntil (arrived, 1000))
                    return true;
                screen.MoveTo (to + juce::Point<int> (nudge % 2, 0));
            }
        }
        return false;
    }

    PopupMenuTest::DisplayTurn displayTurn; // the pointer and the keyboard are this test's alone
    ScreenInput screen;
    TestHost host;
    std::unique_ptr<DeviceSim::DeviceSimulator> device;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::optional<PluginWindow::Window> window; // once the editor is open
    std::optional<HostPlayer> player;
};
} // namespace

TEST_P (KnobResolutionInHost, MovesNoKnobAndADragAfterwardsTakesTheNewStep)
{
    ASSERT_NO_FATAL_FAILURE (OpenEditor());
    ASSERT_TRUE (waitUntil ([&] { return HostHasTheDeviceValues(); }, waitMs)) << "the host did not learn the device's values";
    const auto hostValues = HostValues();

    const auto preferences = OpenPreferences();
    ASSERT_TRUE (preferences.has_value()) << Saved ("no preferences");
    const auto resolution = ChangeResolution (*preferences);
    ASSERT_GT (resolution, 0) << "the resolution did not change; " << Saved ("preferences");
    ASSERT_TRUE (ClosePreferences (*preferences)) << Saved ("preferences left open");
    const double step = resolution / 10000.0;

    // One drag on PreDelay, up and to the right; the device and the host get its values.
    const auto knob = window->OnScreen (preDelayKnob);
    double sent = -1.0;
    const auto sentAndSeen = [&] {
        const auto requests = device->GetKnobRequests();
        sent = requests.empty() || requests.back().settings.empty() ? -1.0 : requests.back().settings.front().value;
        return sent >= 0.0 && std::abs (HostValue (0) - sent / 255.0) < 1e-5;
    };
    ASSERT_TRUE (DragUntil (knob, knob + juce::Point<int> (15, -15), sentAndSeen))
        << "sent " << sent << ", the host has " << HostValue (0) * 255.0f << "; requests:\n"
        << Requests() << Saved ("drag");
    EXPECT_GT (sent, deviceValues[0]) << "the drag turned the knob up";

    // Nothing but the drag reached the device: every request is PreDelay on the new step (but
    // the device's own screen brightness, which the preferences send again when they open, as
    // their page starts from it); the other knobs keep their values on the device and in the host.
    const auto brightness = "/knob?9/" + std::to_string (device->GetConfig().rows[9].value);
    for (const auto& request : device->GetKnobRequests())
    {
        if (request.path == brightness)
            continue;
        EXPECT_EQ (request.settings.size(), 1u) << Requests();
        EXPECT_EQ (request.settings.front().id, deviceIds[0]) << Requests();
        EXPECT_TRUE (OnStep (request.settings.front().value, step)) << request.path << " is off the step " << step;
    }
    for (size_t k = 1; k < deviceIds.size(); ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (device->GetRow (deviceIds[k]).value, deviceValues[k]);
        EXPECT_EQ (HostValue ((int) k), hostValues[k]);
    }

    // The host closes the window; what the host sets afterwards goes out alone, and first:
    // what the closing sent would come before it or with it.
    const auto sentBefore = device->GetKnobRequests().size();
    CloseEditor();
    instance->getParameters()[2]->setValue (0.5f);
    ASSERT_TRUE (device->WaitForKnobRequests (sentBefore + 1, waitMs));
    EXPECT_EQ (device->GetKnobRequests()[sentBefore].path, "/knob?6/127.5") << Requests();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, KnobResolutionInHost, testing::Combine (testing::Values (Format::vst3, Format::vst2), testing::ValuesIn (changes)), NameOf);
#endif
