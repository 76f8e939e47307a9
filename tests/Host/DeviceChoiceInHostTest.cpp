// Instances of the built plug-in in one host beside three devices that answer the discovery
// one after the other, as a person sees them: which device an instance ends up with, the
// device-choice dialogs on the screen, the question whether to take the one other device found
// in place of the one kept, and a device chosen from the window's menu.
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include "PluginWindow.h"
#include "PopupMenuTestSupport.h"
#include "RealInput.h"
#include "ScreenInput.h"
#include "SimulatedDevice.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

namespace
{
using Format = TestHost::Format;

constexpr int waitMs = 30000;
const char* const moreThanOneTitle = "More then one device found";
const char* const whereIsMyTitle = "Where is my Klangwolkendecke";
const char* const whereIsMyFriendTitle = "Where is my Friend?";

bool RunCommand (const std::string& command)
{
    return std::system ((command + " >/dev/null 2>&1").c_str()) == 0;
}

juce::File SettingsFolderOf (int instance)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke")
        .getChildFile (juce::String (instance));
}

juce::File AddressFileOf (int instance)
{
    return SettingsFolderOf (instance).getChildFile ("IP.txt");
}

juce::File GuiSettingsFileOf (int instance)
{
    return SettingsFolderOf (instance).getChildFile ("GuiSettings.txt");
}

juce::String GuiSettingsWithSerial (const juce::String& serial)
{
    return "Size = 0.1;\r\nKnob Resolution = 0;\r\nSerial = " + serial + ";\r\nFPS = 30;\r\nZeroPreset = 1;\r\nMonoMode = 0;\r\n";
}

/** Every log line of the plug-in so far, in its own log folder or in the one its shared
    modules write to. */
juce::String PluginLog (const char* folder = "Klangwolkendecke")
{
    juce::String text;
    for (const auto& file : SettingsFolderOf (1).getParentDirectory().getSiblingFile (folder).findChildFiles (juce::File::findFiles, false, "*.txt"))
        text << file.loadFileAsString();
    return text;
}

int TimesAsked (SimulatedDevice& device, const std::string& page)
{
    int count = 0;
    for (const auto& request : device.GetRequests())
        count += request.path == page ? 1 : 0;
    return count;
}

bool Asked (SimulatedDevice& device, const std::string& page)
{
    return TimesAsked (device, page) > 0;
}

/** The rows of a strip one pixel wide that have another colour than the background, in
    runs of at least minRows: the highlighted rows of a menu, taken left of the texts. */
std::vector<juce::Range<int>> RunsOff (const juce::Image& strip, juce::Colour background, int minRows)
{
    std::vector<juce::Range<int>> runs;
    int start = -1;
    for (int y = 0; y <= strip.getHeight(); ++y)
    {
        const auto off = y < strip.getHeight() && ! ScreenInput::IsNear (strip.getPixelAt (0, y), background);
        if (off && start < 0)
            start = y;
        if (! off && start >= 0)
        {
            if (y - start >= minRows)
                runs.push_back ({ start, y });
            start = -1;
        }
    }
    return runs;
}

/** How many changes of device from the menu the plug-in has logged. */
int DeviceChangesFromTheMenu()
{
    juce::StringArray lines;
    lines.addLines (PluginLog());
    int count = 0;
    for (const auto& line : lines)
        count += line.contains (":::MousePopUpMenue:::222:::") ? 1 : 0;
    return count;
}

/** The paths of the requests the device received that start with this text, one per line. */
std::string RequestsOf (SimulatedDevice& device, const std::string& start = "/")
{
    std::string paths;
    for (const auto& request : device.GetRequests())
        if (request.path.rfind (start, 0) == 0)
            paths += request.path + "\n";
    return paths;
}

/** The devices A, B and C on 127.0.0.2 to 127.0.0.4 answer the discovery after 0, 150 and
    300 ms. Each streams its reports to a port of its own, so that instances on different
    devices do not compete for one, and each has its PreDelay elsewhere (0.2, 0.4, 0.6), so
    that the host sees whose values an instance took. The plug-in only broadcasts on adapters,
    so the test's own network namespace gets one (a veth pair, its peer down), whose
    broadcasts the devices hear locally. */
class ThreeDevicesInHost : public testing::Test
{
protected:
    explicit ThreeDevicesInHost (Format formatToUse)
        : format (formatToUse)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE (screen.IsAvailable()) << "needs a display with the XTEST extension";
        ASSERT_TRUE (RunCommand ("test \"$(ip -o link show | awk -F': ' '{print $2}')\" = lo"))
            << "the test network is added only to a private network namespace that holds nothing else";
        ASSERT_TRUE (RunCommand ("ip link add kwdho0 type veth peer name kwdho1 && ip addr add 10.78.0.1/24 broadcast + dev kwdho0 && ip link set kwdho0 up"));

        for (int i = 0; i < 3; ++i)
        {
            DeviceSim::DeviceConfig config;
            config.address = "127.0.0." + std::to_string (2 + i);
            config.broadcastAddress = "10.78.0.255";
            config.loopbackOnly = false;
            config.identity.serial = "KWD000000" + std::to_string (2 + i);
            config.reportPort = 5000 + i;
            config.rows[2].value = 51 * (i + 1);
            config.faults.discoveryDelayMs = 150 * i;
            devices.push_back (std::make_unique<SimulatedDevice> (config));
            ASSERT_TRUE (devices.back()->Start()) << devices.back()->GetError();
        }
    }

    void TearDown() override
    {
        onMessageThread ([&] { editors.clear(); });
        // JUCE's VST3 host may still run an event callback of a closed window that it
        // collected before the window closed.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        onMessageThread ([&] { instances.clear(); });
        devices.clear();
        RunCommand ("ip link del kwdho0");
    }

    SimulatedDevice& A() { return *devices[0]; }
    SimulatedDevice& B() { return *devices[1]; }
    SimulatedDevice& C() { return *devices[2]; }

    /** Loads one more instance, as a DAW does. */
    void AddInstance()
    {
        juce::String error;
        onMessageThread ([&] { instances.push_back (host.Load (format, TestHost::PathOf (format), 44100.0, 512, error)); });
        ASSERT_NE (instances.back(), nullptr) << error;
    }

    /** Loads one more instance, as a DAW does, and opens its window. */
    void AddInstanceWithEditor()
    {
        ASSERT_NO_FATAL_FAILURE (AddInstance());
        onMessageThread ([&] {
            editors.emplace_back (instances.back()->createEditorIfNeeded());
            ASSERT_NE (editors.back(), nullptr);
            editors.back()->setTopLeftPosition (40 + 60 * (int) editors.size(), 40);
            editors.back()->setVisible (true);
            editors.back()->addToDesktop (0);
        });
    }

    /** The master's device checks broadcast every 10 s: waits for the start of the next one
        (A answers at once; the check then runs on for about another second). */
    void WaitForACheckToStart()
    {
        const auto before = A().GetDiscoveryRequestCount();
        ASSERT_TRUE (A().WaitForDiscoveryRequests (before + 1, waitMs)) << "no device check";
    }

    /** The first instance takes its saved device A; once the master's check has started, and
        then at once or after its end, a second instance with no saved device comes, with its
        window open. It is offered the two free devices and asks its user; Escape closes the
        dialog and leaves it without a device, with nothing saved. */
    void SecondInstanceAsksAndEscapeTakesNothing (bool duringACheck)
    {
        ASSERT_TRUE (SettingsFolderOf (1).createDirectory());
        ASSERT_TRUE (AddressFileOf (1).replaceWithText ("127.0.0.2"));
        ASSERT_NO_FATAL_FAILURE (AddInstanceWithEditor());
        ASSERT_TRUE (A().WaitForRequests (1, waitMs)) << "the first instance takes its saved device";

        ASSERT_NO_FATAL_FAILURE (WaitForACheckToStart());
        if (! duringACheck)
        {
            ASSERT_TRUE (C().WaitForDiscoveryRequests (A().GetDiscoveryRequestCount(), waitMs));
            std::this_thread::sleep_for (std::chrono::milliseconds (1500)); // the check's reply window is over
        }

        ASSERT_NO_FATAL_FAILURE (AddInstanceWithEditor());
        ASSERT_TRUE (waitUntil ([&] { return DialogShown (moreThanOneTitle); }, waitMs)) << "no device-choice dialog";
        EXPECT_FALSE (Asked (B(), "/dinfo") || Asked (C(), "/dinfo")) << "a device was taken without asking";
        EXPECT_FALSE (AddressFileOf (2).exists());

        const auto logged = PluginLog().length();
        ASSERT_NO_FATAL_FAILURE (PressKeysIn (moreThanOneTitle, { "Escape" }));
        ASSERT_TRUE (waitUntil ([&] { return ! DialogShown (moreThanOneTitle); }, waitMs)) << "Escape did not close the dialog";
        ASSERT_TRUE (waitUntil ([&] { return PluginLog().substring (logged).contains ("IP Selected"); }, waitMs)) << "the choice was not reported";
        EXPECT_FALSE (Asked (B(), "/dinfo") || Asked (C(), "/dinfo"));
        EXPECT_FALSE (AddressFileOf (2).exists()) << AddressFileOf (2).loadFileAsString();
    }

    /** Presses keys in the dialog with this title, the pointer resting on it. */
    void PressKeysIn (const char* title, std::initializer_list<const char*> keys)
    {
        // The dialogs are the hosted plug-in's, found on the display as a person sees them.
        const auto dialogs = RealInput::WindowsOfThisProcess (title);
        ASSERT_FALSE (dialogs.empty()) << title;
        const auto& dialog = dialogs.front();
        screen.MoveTo ({ dialog.x + dialog.width / 2, dialog.y + 10 });
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        for (const auto* key : keys)
        {
            screen.PressKey (key);
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
        }
    }

    static bool DialogShown (const char* title) { return ! RealInput::WindowsOfThisProcess (title).empty(); }

    /** The first instance knows the serial of a device that is not there (C, stopped) and
        finds A and B: Tab, Tab, Escape in the dialog that asks whether to take one of them
        leaves it without a device, on its device-not-found page. */
    void LeaveTheFirstInstanceWithoutADevice()
    {
        C().Stop();
        ASSERT_TRUE (SettingsFolderOf (1).createDirectory());
        ASSERT_TRUE (GuiSettingsFileOf (1).replaceWithText (GuiSettingsWithSerial ("KWD0000009")));
        AddInstanceWithEditor();
        ASSERT_TRUE (waitUntil ([&] { return DialogShown (whereIsMyTitle); }, waitMs)) << "no dialog";

        ASSERT_NO_FATAL_FAILURE (PressKeysIn (whereIsMyTitle, { "Tab", "Tab", "Escape" }));
        ASSERT_TRUE (waitUntil ([&] { return ! DialogShown (whereIsMyTitle); }, waitMs)) << "Escape did not close the dialog";
    }

    /** Closes every instance, as a host that quits does. */
    void CloseInstances()
    {
        onMessageThread ([&] { editors.clear(); });
        // As in TearDown: a closed window's last event may still be on its way.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        onMessageThread ([&] { instances.clear(); });
    }

    /** The window of the instance added last, as it lies on the screen. */
    std::optional<PluginWindow::Window> LastWindow()
    {
        return PluginWindow::Window::Settled (screen, *editors.back(), TestHost::NameOf (format) + "-" + std::to_string (editors.size()), waitMs);
    }

    const Format format;
    PopupMenuTest::DisplayTurn displayTurn; // the pointer and the keyboard are this test's alone
    ScreenInput screen;
    TestHost host;
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
};

class DeviceChoiceInHost : public testing::WithParamInterface<Format>, public ThreeDevicesInHost
{
protected:
    DeviceChoiceInHost()
        : ThreeDevicesInHost (GetParam())
    {
    }
};

std::string NameOf (const testing::TestParamInfo<Format>& info)
{
    return TestHost::NameOf (info.param);
}
} // namespace

TEST_P (DeviceChoiceInHost, ASecondInstanceCreatedDuringACheckAsksForOneOfTheFreeDevices)
{
    SecondInstanceAsksAndEscapeTakesNothing (true);
}

TEST_P (DeviceChoiceInHost, ASecondInstanceCreatedBetweenChecksAsksForOneOfTheFreeDevices)
{
    SecondInstanceAsksAndEscapeTakesNothing (false);
}

// The first instance knows the serial of a device that is not there and finds two others:
// Tab, Tab, Escape in the dialog that asks whether to take one of them leaves it without a
// device, and no check or search after that takes one.
TEST_P (DeviceChoiceInHost, EscapeInTheWhereIsMyDialogTakesNoDevice)
{
    ASSERT_NO_FATAL_FAILURE (LeaveTheFirstInstanceWithoutADevice());

    // The master's next check comes and goes.
    ASSERT_NO_FATAL_FAILURE (WaitForACheckToStart());
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_FALSE (AddressFileOf (1).exists()) << AddressFileOf (1).loadFileAsString();
    EXPECT_FALSE (Asked (A(), "/info") || Asked (B(), "/info")) << "a device was taken over";
}

// The window is 159 pixels high, so the right-click menu has two columns. Opened on the left
// half of the window, the device sub-menu opens beside "Change Klangwolkendecke", over the
// menu's own second column: its entries take the pointer there too, and a click on one
// takes that device with no more input after it. An open menu asks the display for the
// pointer several times a second, which may read the click's release from the display before
// the event loop has seen it (most often on a busy machine); the release still counts.
TEST_P (DeviceChoiceInHost, TheDeviceSubMenuOverTheMenusSecondColumnTakesThePointer)
{
    ASSERT_NO_FATAL_FAILURE (LeaveTheFirstInstanceWithoutADevice());
    // The master's next check lists A and B for the menu.
    ASSERT_NO_FATAL_FAILURE (WaitForACheckToStart());
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));

    const auto window = LastWindow();
    ASSERT_TRUE (window.has_value()) << "the window did not settle";
    const auto area = window->Area();
    const auto menu = screen.OpenMenu (area.getTopLeft() + juce::Point<int> (30, 10), area, 5000); // blank, left
    ASSERT_TRUE (menu.has_value()) << "no menu";
    const auto background = screen.PixelAt (menu->getTopLeft());

    // The rows of the first column, found as the pointer highlights them: the first item is
    // "Show IP Adress", the third "Change Klangwolkendecke".
    const auto strip = [&] { return screen.Capture ({ menu->getX() + 8, menu->getY(), 1, menu->getHeight() }); };
    const auto highlightedRowAt = [&] (int y) -> std::optional<juce::Range<int>> {
        for (const auto run : RunsOff (strip(), background, 8))
            if (run.contains (y - menu->getY()))
                return run + menu->getY();
        return std::nullopt;
    };
    const auto rowAt = [&] (int y) {
        screen.MoveTo ({ menu->getX() + 40, y });
        waitUntil ([&] { return highlightedRowAt (y).has_value(); }, 5000);
        return highlightedRowAt (y);
    };
    const auto first = rowAt (menu->getY() + 8);
    ASSERT_TRUE (first.has_value()) << "the menu shows no highlight";
    const auto second = rowAt (first->getEnd() + 4);
    ASSERT_TRUE (second.has_value());
    const auto pitch = second->getStart() - first->getStart();
    const auto change = *first + 2 * pitch;
    const auto highlight = screen.PixelAt ({ menu->getX() + 8, second->getStart() + 1 });
    int columnRight = menu->getX() + 8; // the first column's, as far as the highlight reaches
    while (columnRight < menu->getRight() && ScreenInput::IsNear (screen.PixelAt ({ columnRight + 1, second->getStart() + 1 }), highlight))
        ++columnRight;
    ASSERT_LT (columnRight, menu->getRight() - 40) << "the menu has one column";

    // Where the sub-menu's second entry, B, will be: the menu's second column until it opens.
    const auto rowHeight = change.getLength();
    const auto secondEntryRow = change + pitch;
    const juce::Rectangle<int> entryArea (columnRight + 4, secondEntryRow.getStart(), menu->getRight() - columnRight - 8, rowHeight);
    const auto before = screen.Capture (entryArea);
    screen.MoveTo ({ menu->getX() + 40, change.getStart() + rowHeight / 2 });
    const auto opened = [&] {
        const auto now = screen.Capture (entryArea);
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (now.getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;
        return false;
    };
    ASSERT_TRUE (waitUntil (opened, 5000)) << "no sub-menu over the second column; " << window->Saved ("no-sub-menu");

    // Along the first entry to the second, B, as a hand moves.
    const juce::Point<int> entryB (columnRight + 30, secondEntryRow.getStart() + rowHeight / 2);
    for (int x = menu->getX() + 40; x < entryB.x; x += 10)
        screen.MoveTo ({ x, change.getStart() + rowHeight / 2 });
    screen.MoveTo (entryB);
    EXPECT_TRUE (waitUntil ([&] { return ScreenInput::IsNear (screen.PixelAt ({ columnRight + 8, secondEntryRow.getStart() + 1 }), highlight); }, 5000))
        << "the entry under the pointer is not highlighted; " << window->Saved ("not-highlighted");

    const auto asked = TimesAsked (B(), "/dinfo");
    screen.Click (entryB);
    // Well inside the test's time limit, also on a busy machine, so that a lost click is told as such.
    EXPECT_TRUE (waitUntil ([&] { return TimesAsked (B(), "/dinfo") > asked; }, 10000)) << "the chosen device was not asked";
    EXPECT_FALSE (Asked (A(), "/info")) << "another device was taken";
}

INSTANTIATE_TEST_SUITE_P (BothFormats, DeviceChoiceInHost, testing::Values (Format::vst3, Format::vst2), NameOf);

namespace
{
/** How the person says "Ok" to the question. */
struct OkAnswer
{
    const char* name;
    bool withReturn; // else a click on the button
};

void PrintTo (const OkAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

class WhereIsMyFriendInHost : public testing::WithParamInterface<std::tuple<Format, OkAnswer>>, public ThreeDevicesInHost
{
protected:
    WhereIsMyFriendInHost()
        : ThreeDevicesInHost (std::get<0> (GetParam()))
    {
    }

    /** The question's window on the screen, once it stays in place (the window manager frames
        it after it was shown). */
    std::optional<RealInput::Area> SettledQuestion()
    {
        std::optional<RealInput::Area> settled;
        waitUntil ([&] {
            const auto before = RealInput::WindowsOfThisProcess (whereIsMyFriendTitle);
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            const auto now = RealInput::WindowsOfThisProcess (whereIsMyFriendTitle);
            if (now.size() != 1 || before.size() != 1 || now[0].x != before[0].x || now[0].y != before[0].y)
                return false;
            settled = now[0];
            return true;
        },
                   waitMs);
        return settled;
    }
};

std::string NameOfAnswer (const testing::TestParamInfo<std::tuple<Format, OkAnswer>>& info)
{
    return TestHost::NameOf (std::get<0> (info.param)) + "_" + std::get<1> (info.param).name;
}

const OkAnswer okAnswers[] = {
    { "Click", false },
    { "Return", true },
};
} // namespace

// The instance keeps A, which is gone; B alone answers, so the search asks whether to take B
// instead, on a window that has loaded meanwhile, while the master's device check runs
// discoveries of its own. "Ok" takes B: the window shows B's page, the host sees B's values, a
// knob turned in the window reaches B, and B is kept: the host started again with the same
// settings connects to B without a question.
TEST_P (WhereIsMyFriendInHost, OkTakesTheDeviceFoundAndTheNextStartKeepsIt)
{
    A().Stop();
    C().Stop();
    ASSERT_TRUE (SettingsFolderOf (1).createDirectory());
    ASSERT_TRUE (AddressFileOf (1).replaceWithText ("127.0.0.2"));
    ASSERT_TRUE (GuiSettingsFileOf (1).replaceWithText (GuiSettingsWithSerial ("KWD0000002")));
    ASSERT_NO_FATAL_FAILURE (AddInstanceWithEditor());
    const auto window = LastWindow();
    ASSERT_TRUE (window.has_value()) << "the window did not settle";

    const auto question = SettledQuestion();
    ASSERT_TRUE (question.has_value()) << "no question; " << window->Saved ("no question");
    if (std::get<1> (GetParam()).withReturn)
        ASSERT_NO_FATAL_FAILURE (PressKeysIn (whereIsMyFriendTitle, { "Return" })); // the focus starts on "Ok"
    else
        screen.Click ({ question->x + 48 + 44, question->y + 96 + 16 }); // the middle of "Ok"
    ASSERT_TRUE (waitUntil ([&] { return ! DialogShown (whereIsMyFriendTitle); }, waitMs)) << "the question stayed";

    ASSERT_TRUE (waitUntil ([&] { return window->MainPageShown(); }, waitMs)) << window->Saved ("after Ok");
    EXPECT_EQ (AddressFileOf (1).loadFileAsString(), "127.0.0.3");
    EXPECT_TRUE (waitUntil ([&] { return GuiSettingsFileOf (1).loadFileAsString() == GuiSettingsWithSerial ("KWD0000003"); }, waitMs))
        << GuiSettingsFileOf (1).loadFileAsString();
    auto* preDelay = instances.back()->getParameters()[0];
    ASSERT_TRUE (waitUntil ([&] { return std::abs (preDelay->getValue() - 102.0f / 255.0f) < 0.006f; }, waitMs)) << preDelay->getValue();

    // PreDelay, turned down.
    const auto knob = window->OnScreen (PluginWindow::Base (193, 40));
    screen.Drag (knob, knob + juce::Point<int> (0, 40));
    EXPECT_TRUE (waitUntil ([&] { return RequestsOf (B(), "/knob?2/") != ""; }, 10000))
        << "PreDelay " << preDelay->getValue() << ", " << window->Saved ("turned") << "\nB got:\n"
        << RequestsOf (B());

    // The host starts again with the same settings (its window closed, which on a busy machine
    // loads for longer than this test may take). The search finds B at its saved address, so
    // nothing is asked (only a search that misses its device asks), and takes it over.
    CloseInstances();
    const auto logged = PluginLog().length();
    const auto takenOver = TimesAsked (B(), "/info");
    ASSERT_NO_FATAL_FAILURE (AddInstance());
    EXPECT_TRUE (waitUntil ([&] { return ("\n" + PluginLog().substring (logged)).contains ("\n1:::CheckAndLoad Result"); }, waitMs))
        << "B was not found at its saved address";
    EXPECT_TRUE (waitUntil ([&] { return TimesAsked (B(), "/info") > takenOver; }, waitMs)) << "B was not taken over";
}

INSTANTIATE_TEST_SUITE_P (BothFormats, WhereIsMyFriendInHost, testing::Combine (testing::Values (Format::vst3, Format::vst2), testing::ValuesIn (okAnswers)), NameOfAnswer);

namespace
{
class DeviceChangeInHost;

/** A way an instance comes to be without a device, the window of the instance added last on
    its device-not-found page. */
struct WithoutADevice
{
    const char* name;
    void (DeviceChangeInHost::*reach)();
    int entryOfB; // B's place in the menu's device list, which leaves the instance's own device out
};

void PrintTo (const WithoutADevice& way, std::ostream* out)
{
    *out << way.name;
}

class DeviceChangeInHost : public testing::WithParamInterface<std::tuple<Format, WithoutADevice>>, public ThreeDevicesInHost
{
public:
    DeviceChangeInHost()
        : ThreeDevicesInHost (std::get<0> (GetParam()))
    {
    }

    /** One instance on its saved device A, whose device check has found all three; then A
        goes silent: no answer, no report, no discovery reply. */
    void OnADeviceThatGoesSilent()
    {
        ASSERT_TRUE (SettingsFolderOf (1).createDirectory());
        ASSERT_TRUE (AddressFileOf (1).replaceWithText ("127.0.0.2"));
        ASSERT_NO_FATAL_FAILURE (AddInstanceWithEditor());
        const auto window = LastWindow();
        ASSERT_TRUE (window.has_value()) << "the window did not settle";
        ASSERT_TRUE (waitUntil ([&] { return window->MainPageShown(); }, waitMs)) << window->Saved ("A");
        ASSERT_TRUE (waitUntil ([] { return PluginLog ("Nebelhornkapellchen").contains ("Check Device Thread ended"); }, waitMs)) << "no device check";

        DeviceSim::DeviceFaults gone;
        gone.silent = true;
        gone.zeroByteDatagrams = true;
        gone.ignoreDiscovery = true;
        A().SetFaults (gone);
    }

    /** A second instance, asked to choose one of the free devices B and C: Escape. */
    void AfterEscapeInTheChoiceDialog()
    {
        SecondInstanceAsksAndEscapeTakesNothing (false);
    }

protected:
    /** Right-click on the right half of the window, then with the keys: down to "Change
        Klangwolkendecke", right into its sub-menu of devices, down to the entry, Return; until
        the plug-in notes the change of device in its log.

        Keys that went nowhere (a window that opened under the pointer on a busy machine may
        take them) leave the menu open: a click beside it closes it, and the choice is made
        again. Only then: the instance's own device is left out of the list, so a second
        choice after one that was merely late would take another device. */
    bool ChooseFromTheDeviceMenu (const PluginWindow::Window& window, int entry)
    {
        const auto before = DeviceChangesFromTheMenu();
        const auto chosen = [&] { return DeviceChangesFromTheMenu() > before; };
        const auto at = window.OnScreen (PluginWindow::Base (700, 30)); // the menu opens below it
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (screen.OpenMenu (at, window.Area(), waitMs).has_value())
            {
                for (const auto* key : { "Down", "Down", "Down", "Right" })
                    screen.PressKey (key);
                for (int down = 1; down < entry; ++down)
                    screen.PressKey ("Down");
                screen.PressKey ("Return");
                if (waitUntil (chosen, 10000))
                    return true;
            }
            screen.Click (window.OnScreen (PluginWindow::Base (100, 100))); // blank on the device-not-found page
            if (waitUntil (chosen, 2000))
                return true;
        }
        return false;
    }
};

std::string NameOfChange (const testing::TestParamInfo<std::tuple<Format, WithoutADevice>>& info)
{
    return TestHost::NameOf (std::get<0> (info.param)) + "_" + std::get<1> (info.param).name;
}

const WithoutADevice waysWithoutADevice[] = {
    { "DeviceGoneSilent", &DeviceChangeInHost::OnADeviceThatGoesSilent, 1 },
    { "ChoiceEscaped", &DeviceChangeInHost::AfterEscapeInTheChoiceDialog, 2 },
};
} // namespace

// The instance's window shows that it has no device; the user picks B from the menu. B is
// asked who it is, the window shows its page, the host sees B's values, and a knob turned in
// the window reaches B alone.
TEST_P (DeviceChangeInHost, ADeviceChosenFromTheMenuIsConnected)
{
    const auto& way = std::get<1> (GetParam());
    ASSERT_NO_FATAL_FAILURE ((this->*way.reach)());
    const auto window = LastWindow();
    ASSERT_TRUE (window.has_value()) << "the window did not settle";
    ASSERT_TRUE (waitUntil ([&] { return window->DeviceNotFoundPageShown(); }, waitMs)) << window->Saved ("no device");

    ASSERT_TRUE (ChooseFromTheDeviceMenu (*window, way.entryOfB)) << window->Saved ("menu");
    ASSERT_TRUE (waitUntil ([&] { return Asked (B(), "/dinfo"); }, waitMs)) << "B was not asked who it is; " << window->Saved ("choice");
    ASSERT_TRUE (waitUntil ([&] { return window->MainPageShown(); }, waitMs)) << window->Saved ("B");
    auto* preDelay = instances.back()->getParameters()[0];
    ASSERT_TRUE (waitUntil ([&] { return std::abs (preDelay->getValue() - 102.0f / 255.0f) < 0.006f; }, waitMs)) << preDelay->getValue();

    // PreDelay, turned down.
    const auto knob = window->OnScreen (PluginWindow::Base (193, 40));
    screen.Drag (knob, knob + juce::Point<int> (0, 40));
    const auto knobRequests = [] (SimulatedDevice& device) { return RequestsOf (device, "/knob?"); };
    EXPECT_TRUE (waitUntil ([&] { return knobRequests (B()).find ("/knob?2/") != std::string::npos; }, 10000))
        << "PreDelay " << preDelay->getValue() << ", " << window->Saved ("turned") << "\nA got:\n"
        << RequestsOf (A()) << "B got:\n"
        << RequestsOf (B()) << "C got:\n"
        << RequestsOf (C());
    EXPECT_EQ (knobRequests (A()) + knobRequests (C()), "");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, DeviceChangeInHost, testing::Combine (testing::Values (Format::vst3, Format::vst2), testing::ValuesIn (waysWithoutADevice)), NameOfChange);
#endif
