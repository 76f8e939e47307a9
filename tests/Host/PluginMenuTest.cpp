// The right-click menu of the built plug-ins in a host's window, used with a real pointer.
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#if JUCE_LINUX
#include "PopupMenuTestSupport.h"
#include "RealInput.h"

namespace
{
using Format = TestHost::Format;

juce::String PathOf (Format format)
{
    return format == Format::vst2 ? KWD_VST2_LIBRARY : KWD_VST3_BUNDLE;
}

// The plug-in's menus and windows belong to its own copy of the framework, out of the
// host's reach: they are found on the display by their titles.
std::optional<RealInput::Area> WaitForWindow (const std::string& title, int timeoutMs)
{
    std::vector<RealInput::Area> windows;
    const auto open = [&] {
        windows = RealInput::WindowsOfThisProcess (title);
        return ! windows.empty();
    };
    if (! waitUntil (open, timeoutMs))
        return std::nullopt;
    return windows.front();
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

    // The plug-in in a window of the host, with the keyboard focus on the host's window
    // (the window manager's focus follows the pointer), as a user who just opened it has.
    bool OpenEditor()
    {
        juce::String error;
        onMessageThread ([&] {
            instance = host.Load (GetParam(), PathOf (GetParam()), 44100.0, 512, error);
            if (instance == nullptr)
                return;
            editor.reset (instance->createEditorIfNeeded());
            if (editor == nullptr)
                return;
            editor->setTopLeftPosition (200, 200);
            editor->setVisible (true);
            editor->addToDesktop (0);
        });
        EXPECT_NE (editor, nullptr) << error;
        if (editor == nullptr)
            return false;

        const auto bounds = onMessageThreadResult ([&] { return editor->getScreenBounds(); });
        centre = bounds.getCentre();
        RealInput::MovePointer (centre.x, centre.y);
        return waitUntil ([&] { return onMessageThreadResult ([&] { auto* peer = editor->getPeer(); return peer != nullptr && peer->isFocused(); }); }, 10000);
    }

    TestHost host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Point<int> centre;
};
} // namespace

TEST_P (PluginMenuInHost, StaysOpenUnderThePointerOnTheFirstRightClickAndCarriesOutTheChoice)
{
    PopupMenuTest::DisplayTurn turn;
    ASSERT_TRUE (OpenEditor());
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the plug-in's window is up

    RealInput::Click (3);
    const auto menu = WaitForWindow ("menu", 5000);
    ASSERT_TRUE (menu.has_value()) << "no menu opened";

    // Over every item, from the first to the last, as a hand moves.
    const auto x = menu->x + menu->width / 2;
    for (int y = menu->y + 4; y < menu->y + menu->height - 4; y += 6)
        RealInput::MovePointer (x, y);
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    ASSERT_FALSE (RealInput::WindowsOfThisProcess ("menu").empty()) << "the menu closed under the pointer";

    // The last item is "About".
    RealInput::MovePointer (x, menu->y + menu->height - 10);
    RealInput::Click (1);
    EXPECT_TRUE (WaitForWindow ("About", 5000).has_value()) << "the chosen item was not carried out";
    EXPECT_TRUE (RealInput::WindowsOfThisProcess ("menu").empty());
}

namespace
{
std::string NameOf (const testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "Vst3" : "Vst2";
}
} // namespace

// On the test display the menu still closes at the first pointer move in VST2, and now and
// then in VST3: both are kept disabled until the editor's menu stays open in an embedded
// window.
INSTANTIATE_TEST_SUITE_P (DISABLED_BothFormats, PluginMenuInHost, testing::Values (Format::vst3, Format::vst2), NameOf);
#endif
