// Instances of the built plug-in in one host beside three devices that answer the discovery
// one after the other, as a person sees them: which device an instance ends up with, the
// device-choice dialogs on the screen, and a device chosen from the window's menu.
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

/** Every log line of the plug-in so far, in its own log folder or in the one its shared
    modules write to. */
juce::String PluginLog (const char* folder = "Klangwolkendecke")
{
    juce::String text;
    for (const auto& file : SettingsFolderOf (1).getParentDirectory().getSiblingFile (folder).findChildFiles (juce::File::findFiles, false, "*.txt"))
        text << file.loadFileAsString();
    return text;
}

bool Asked (SimulatedDevice& device, const std::string& page)
{
    for (const auto& request : device.GetRequests())
        if (request.path == page)
            return true;
    return false;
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

    /** Loads one more instance, as a DAW does, and opens its window. */
    void AddInstanceWithEditor()
    {
        juce::String error;
        onMessageThread ([&] { instances.push_back (host.Load (format, TestHost::PathOf (format), 44100.0, 512, error)); });
        ASSERT_NE (instances.back(), nullptr) << error;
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
    C().Stop();
    ASSERT_TRUE (SettingsFolderOf (1).createDirectory());
    ASSERT_TRUE (SettingsFolderOf (1).getChildFile ("GuiSettings.txt").replaceWithText ("Size = 0.1;\r\nKnob Resolution = 0;\r\nSerial = KWD0000009;\r\nFPS = 30;\r\nZeroPreset = 1;\r\nMonoMode = 0;\r\n"));
    AddInstanceWithEditor();
    ASSERT_TRUE (waitUntil ([&] { return DialogShown (whereIsMyTitle); }, waitMs)) << "no dialog";

    ASSERT_NO_FATAL_FAILURE (PressKeysIn (whereIsMyTitle, { "Tab", "Tab", "Escape" }));
    ASSERT_TRUE (waitUntil ([&] { return ! DialogShown (whereIsMyTitle); }, waitMs)) << "Escape did not close the dialog";

    // The master's next check comes and goes.
    ASSERT_NO_FATAL_FAILURE (WaitForACheckToStart());
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_FALSE (AddressFileOf (1).exists()) << AddressFileOf (1).loadFileAsString();
    EXPECT_FALSE (Asked (A(), "/info") || Asked (B(), "/info")) << "a device was taken over";
}

INSTANTIATE_TEST_SUITE_P (BothFormats, DeviceChoiceInHost, testing::Values (Format::vst3, Format::vst2), NameOf);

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

        The window's last events may wait in the plug-in until the next one comes (seen on a
        busy machine: the menu stood open with the entry highlighted until the pointer moved),
        so the pointer moves a pixel now and then, beside the menu, as a hand does. Keys that
        went nowhere leave the menu open: a click beside it closes it, and the choice is made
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
                for (int nudge = 0; nudge < 20; ++nudge)
                {
                    if (waitUntil (chosen, 500))
                        return true;
                    screen.MoveTo (at - juce::Point<int> (0, nudge % 2));
                }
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
