// The right-click menu of the built plug-ins in a host's window, used with a real pointer.
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#if JUCE_LINUX
#include "PluginWindow.h"
#include "PopupMenuTestSupport.h"
#include "RealInput.h"
#include "ScreenInput.h"
#include "SimulatedDevice.h"

namespace
{
using Format = TestHost::Format;

std::string NameOf (const testing::TestParamInfo<Format>& info)
{
    return TestHost::NameOf (info.param);
}

class PluginMenuInHost : public testing::TestWithParam<Format>
{
protected:
    void TearDown() override
    {
        onMessageThread ([&] { editor.reset(); });
        // JUCE's VST3 host may still run an event callback of the closed window that it
        // collected before the window closed; the instance outlives that round.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        onMessageThread ([&] { instance.reset(); });
    }

    /** The plug-in in a window of the host, the pointer on it, and the keyboard focus on the
        host's window (the window manager's focus follows the pointer), as a user who just
        opened it has. */
    bool OpenEditor()
    {
        juce::String error;
        onMessageThread ([&] {
            instance = host.Load (GetParam(), TestHost::PathOf (GetParam()), 44100.0, 512, error);
            if (instance == nullptr)
                return;
            editor = PluginWindow::ShowEditor (*instance, { 200, 200 });
        });
        EXPECT_NE (editor, nullptr) << error;
        if (editor == nullptr)
            return false;

        window = PluginWindow::Window::Settled (screen, *editor, "menu-" + TestHost::NameOf (GetParam()), 10000);
        if (! window.has_value())
            return false;
        area = window->Area();
        screen.MoveTo (area.getCentre());
        return waitUntil ([&] { return HostWindowFocused(); }, 10000);
    }

    /** The editor opened on its device-not-found page, which shows the four address fields: the
        device is only at the address given, and this network has no adapter to find it on. */
    bool OpenAddressFields (const std::string& deviceAddress)
    {
        DeviceSim::DeviceConfig config;
        config.address = deviceAddress;
        device.emplace (config);
        const bool started = device->Start();
        EXPECT_TRUE (started) << device->GetError();
        if (! started || ! OpenEditor())
            return false;
        const bool shown = waitUntil ([&] { return window->DeviceNotFoundPageShown(); }, 30000);
        EXPECT_TRUE (shown) << "no device-not-found page; " << Saved ("no-page");
        return shown;
    }

    /** Whether the display gives the keyboard focus to the host's window, or to the plug-in's in it. */
    bool HostWindowFocused()
    {
        return onMessageThreadResult ([&] { auto* peer = editor->getPeer(); return peer != nullptr && peer->isFocused(); });
    }

    std::string Saved (const juce::String& what) const { return window->Saved (what); }

    /** A point of the window given in the editor's base coordinates (at the default size). */
    juce::Point<int> At (int x, int y) const { return area.getTopLeft() + PluginWindow::Base (x, y); }

    /** The middle of an address field: they are at x 280, 340, 400 and 460 (y 120, 50 x 20),
        the OK button beside them. */
    juce::Point<int> Field (int index) const { return At (280 + 60 * index + 25, 130); }
    juce::Point<int> OkButton() const { return At (550, 130); }

    ScreenInput screen;
    TestHost host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::optional<PluginWindow::Window> window; // once the editor is open
    std::optional<SimulatedDevice> device;      // where the address fields lead
    juce::Rectangle<int> area;                  // where it lay on the screen once settled
};
} // namespace

TEST_P (PluginMenuInHost, StaysOpenUnderThePointerOnTheFirstRightClickAndCarriesOutTheChoice)
{
    PopupMenuTest::DisplayTurn turn;
    ASSERT_TRUE (screen.IsAvailable()) << "needs a display with the XTEST extension";
    ASSERT_TRUE (OpenEditor());
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the plug-in's window is up

    const auto menu = screen.OpenMenu (area.getTopLeft() + juce::Point<int> (30, 20), area, 5000);
    ASSERT_TRUE (menu.has_value()) << "no menu opened; " << Saved ("no-menu");
    const auto colour = screen.PixelAt (menu->getTopLeft());
    ASSERT_GT (menu->getHeight(), 40);

    // Over every item, from the first to the last, as a hand moves.
    for (int y = menu->getY() + 4; y < menu->getBottom() - 4; y += 6)
        screen.MoveTo ({ menu->getX() + 40, y });
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    ASSERT_TRUE (screen.MenuShown (*menu, colour)) << "the menu closed under the pointer; " << Saved ("moved");

    // The first item is "Show IP Adress", which opens a message box.
    const auto boxes = [] { return RealInput::WindowsOfThisProcess ("IP address"); };
    screen.Click ({ menu->getX() + 40, menu->getY() + 12 });
    ASSERT_TRUE (waitUntil ([&] { return ! boxes().empty(); }, 5000)) << "the chosen item was not carried out";
    EXPECT_TRUE (waitUntil ([&] { return ! screen.MenuShown (*menu, colour); }, 5000)) << "the menu stayed";

    // Escape closes the box before the host removes the plug-in: with the pointer on the
    // box, which then has the focus, again while another program took it for a moment.
    for (int attempt = 0; attempt < 5 && ! boxes().empty(); ++attempt)
    {
        const auto box = boxes().front();
        screen.MoveTo ({ box.x + box.width / 2, box.y + box.height / 2 });
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        screen.PressKey ("Escape");
        waitUntil ([&] { return boxes().empty(); }, 2000);
    }
    EXPECT_TRUE (boxes().empty()) << "the message box stayed";
}

// On the device-not-found page, the four address fields: a right-click on one opens the
// plug-in's menu alone, and the fields still select all, copy and paste by keys.
TEST_P (PluginMenuInHost, ARightClickOnAnAddressFieldOpensOnlyThePluginMenuAndTheFieldsKeepTheirKeys)
{
    PopupMenuTest::DisplayTurn turn;
    ASSERT_TRUE (screen.IsAvailable()) << "needs a display with the XTEST extension";
    ASSERT_TRUE (OpenAddressFields ("127.127.127.127"));

    // The framework's own menus are windows of their own, named "menu"; the plug-in's is
    // drawn inside its window and takes the keys while it is open: its first item opens a box.
    const auto menuWindows = [] { return RealInput::WindowsOfThisProcess ("menu"); };
    const auto boxes = [] { return RealInput::WindowsOfThisProcess ("IP address"); };
    screen.Click (Field (2), true);
    EXPECT_FALSE (waitUntil ([&] { return ! menuWindows().empty(); }, 1000)) << "a second menu opened; " << Saved ("two-menus");
    screen.PressKey ("Down");
    screen.PressKey ("Return");
    EXPECT_TRUE (waitUntil ([&] { return ! boxes().empty(); }, 5000)) << "the plug-in's menu did not take the choice; " << Saved ("no-choice");
    for (int attempt = 0; attempt < 5 && ! (boxes().empty() && menuWindows().empty()); ++attempt)
    {
        const auto open = boxes().empty() ? menuWindows() : boxes();
        if (open.empty())
            break;
        screen.MoveTo ({ open.front().x + open.front().width / 2, open.front().y + open.front().height / 2 });
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        screen.PressKey ("Escape");
        waitUntil ([&] { return boxes().empty() && menuWindows().empty(); }, 2000);
    }
    ASSERT_TRUE (boxes().empty() && menuWindows().empty()) << Saved ("left-open");

    // One part typed, then selected, copied and pasted into the other three; OK searches there.
    // The pointer comes back from the closed box onto the window, and the window manager gives
    // the host's window the focus as the pointer enters it. The click waits for that: a focus
    // that the window manager moved only after the click would take the keys from the field
    // (no hand is that fast).
    screen.MoveTo (Field (0));
    ASSERT_TRUE (waitUntil ([&] { return HostWindowFocused(); }, 10000)) << "the window did not get the focus back; " << Saved ("no-focus");
    screen.Click (Field (0));
    screen.Type ("127");
    screen.PressKey ("a", true);
    screen.PressKey ("c", true);
    for (int i = 1; i < 4; ++i)
    {
        screen.Click (Field (i));
        screen.PressKey ("v", true);
    }
    screen.Click (OkButton());
    EXPECT_TRUE (device->WaitForRequests (1, 30000)) << "the address did not go round the clipboard into every field; " << Saved ("typed");
}

// A part typed into one address field, a box of another program answered with the pointer left
// on the plug-in's window, then the other fields clicked and typed into one by one: each takes
// the keys typed after its click. The window gets the focus back only through the first of those
// clicks, and the display says so only after that click has been handled.
TEST_P (PluginMenuInHost, AnAddressFieldClickedAfterABoxOfAnotherProgramTakesTheKeys)
{
    PopupMenuTest::DisplayTurn turn;
    ASSERT_TRUE (screen.IsAvailable()) << "needs a display with the XTEST extension";
    ASSERT_TRUE (OpenAddressFields ("127.127.127.127"));

    screen.Click (Field (2));
    screen.Type ("127");
    {
        RealInput::OtherProgramBox box ({ 1300, 700, 200, 120 }); // away from the window and the pointer
        ASSERT_TRUE (waitUntil ([&] { return box.HasFocus(); }, 10000)) << "the box did not get the focus";
    }
    for (const int i : { 0, 1, 3 })
    {
        screen.Click (Field (i));
        screen.Type ("127");
    }
    screen.Click (OkButton());
    EXPECT_TRUE (device->WaitForRequests (1, 30000)) << "the typed address did not reach its four fields; " << Saved ("typed");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, PluginMenuInHost, testing::Values (Format::vst3, Format::vst2), NameOf);
#endif
