// Instances of the built plug-in in one host beside three devices that answer the discovery
// one after the other, as a person sees them: which device an instance ends up with, and the
// device-choice dialogs on the screen.
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include "PopupMenuTestSupport.h"
#include "RealInput.h"
#include "ScreenInput.h"
#include "SimulatedDevice.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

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

/** Every log line of the plug-in so far. */
juce::String PluginLog()
{
    juce::String text;
    for (const auto& file : SettingsFolderOf (1).getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.txt"))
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

/** The devices A, B and C on 127.0.0.2 to 127.0.0.4 answer the discovery after 0, 150 and
    300 ms. The plug-in only broadcasts on adapters, so the test's own network namespace gets
    one (a veth pair, its peer down), whose broadcasts the devices hear locally. */
class DeviceChoiceInHost : public testing::TestWithParam<Format>
{
protected:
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
            config.sendReports = false;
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
        onMessageThread ([&] { instances.push_back (host.Load (GetParam(), TestHost::PathOf (GetParam()), 44100.0, 512, error)); });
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

    PopupMenuTest::DisplayTurn displayTurn; // the pointer and the keyboard are this test's alone
    ScreenInput screen;
    TestHost host;
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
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
#endif
