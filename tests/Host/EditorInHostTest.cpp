// A person at the built plug-in's window in a host: real mouse and keys on a
// real display, a simulated device for the plug-in to show.
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include "DeviceSimulator.h"
#include "PluginWindow.h"
#include "PopupMenuTestSupport.h"
#include "ScreenInput.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace
{
using Format = TestHost::Format;

using PluginWindow::Base;

constexpr int waitMs = 30000;

juce::String PathOf (Format format)
{
    return format == Format::vst2 ? KWD_VST2_LIBRARY : KWD_VST3_BUNDLE;
}

std::string NameOf (const testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "Vst3" : "Vst2";
}

juce::File MakerFolder (juce::File::SpecialLocationType location)
{
    return juce::File::getSpecialLocation (location).getChildFile ("Brenkow Tonwerkstatt");
}

juce::File PresetRoot()
{
    return MakerFolder (juce::File::userDocumentsDirectory).getChildFile ("Presets").getChildFile ("Klangwolkendecke");
}

/** The lines of the shared daily log from the last one that contains text on (none when
    no line does). */
juce::StringArray LogFromTheLast (const juce::String& text)
{
    const auto logs = MakerFolder (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Nebelhornkapellchen")
                          .findChildFiles (juce::File::findFiles, false, "*.txt");
    if (logs.isEmpty())
        return {};
    juce::StringArray lines;
    lines.addLines (logs.getFirst().loadFileAsString());
    lines.removeEmptyStrings();
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].contains (text))
            return juce::StringArray (lines.begin() + i, lines.size() - i);
    return {};
}

/** The built plug-in of one format in the test host, its window on the screen,
    its saved device answering inside the test's network. */
class EditorInHost : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.IsAvailable()) << "needs a display with the XTEST extension";

        device = std::make_unique<DeviceSim::DeviceSimulator> (DeviceSim::DeviceConfig());
        ASSERT_TRUE (device->Start()) << device->GetError();
        // No presets yet, also when a repeat in the same process finds the last run's.
        ASSERT_TRUE (PresetRoot().deleteRecursively());
        const auto addressFile = MakerFolder (juce::File::userApplicationDataDirectory).getChildFile ("Klangwolkendecke/1/IP.txt");
        ASSERT_TRUE (addressFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (addressFile.replaceWithText (juce::String (device->GetConfig().address)));

        juce::String error;
        onMessageThread ([&] { instance = host.Load (GetParam(), PathOf (GetParam()), 44100.0, 512, error); });
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        CloseEditor();
        // JUCE's VST3 host may still run an event callback of the closed window that it
        // collected before the window closed; unloading in the same round frees what it uses.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        onMessageThread ([&] { instance.reset(); });
        device.reset();
    }

    /** Opens the plug-in's window as a DAW does and waits for its main page. */
    void OpenEditor()
    {
        onMessageThread ([&] {
            editor.reset (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (40, 40);
            editor->setVisible (true);
            editor->addToDesktop (0);
        });
        ASSERT_NE (editor, nullptr);
        window = PluginWindow::Window::Settled (screen, *editor, NameOf ({ GetParam(), 0 }), waitMs);
        ASSERT_TRUE (window.has_value()) << "the window did not settle";
        ASSERT_TRUE (WaitFor ([&] { return window->MainPageShown(); })) << Saved ("main page");
    }

    void CloseEditor()
    {
        onMessageThread ([&] { editor.reset(); });
    }

    /** The host closes the window and at once removes the plug-in, as a DAW does when the
        plug-in is deleted with its window open; the process lives on, and the plug-in's
        log holds its shutdown note with no error after it. (JUCE's VST3 host itself needs
        a round between the two, see TearDown.) */
    void CloseAndRemoveAtOnce()
    {
        onMessageThread ([&] {
            editor.reset();
            if (GetParam() == Format::vst2)
                instance.reset();
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        onMessageThread ([&] { instance.reset(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        // The shutdown note opens the shutdown; workers that end after it may note that
        // they ended, but nothing after it is an error.
        const auto shutdown = LogFromTheLast ("Please quit right now!");
        ASSERT_FALSE (shutdown.isEmpty()) << "no shutdown note in the log";
        for (const auto& line : shutdown)
            EXPECT_TRUE (line.startsWith ("0:::")) << shutdown.joinIntoString ("\n");
    }

    juce::Point<int> OnScreen (juce::Point<int> inEditor) const { return window->OnScreen (inEditor); }
    juce::Rectangle<int> Area() const { return window->Area(); }
    std::string Saved (const juce::String& what) const { return window->Saved (what); }

    static bool WaitFor (const std::function<bool()>& shown)
    {
        return waitUntil (shown, waitMs);
    }

    /** Clicks until the page shows what the click leads to, and still shows it a moment
        later, as a person clicks again when nothing happened (the first click may only make
        the window active). On a loaded machine a click can take seconds to arrive: the next
        one waits long enough not to switch back a toggle the last one switched on, and one
        that did so late is caught by the second look and switched on again. Before each
        click, beforeEachClick makes the page ready for it (false: give up). */
    bool ClickUntil (juce::Point<int> inEditor, const std::function<bool()>& shown, const std::function<bool()>& beforeEachClick = {})
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            if (beforeEachClick && ! beforeEachClick())
                return false;
            screen.Click (OnScreen (inEditor));
            if (! waitUntil (shown, 8000))
                continue;
            std::this_thread::sleep_for (std::chrono::seconds (1));
            if (shown())
                return true;
        }
        return false;
    }

    /** The preset page's dark blue where the main page is black and grey. */
    bool PresetPageShown() const
    {
        const auto pixel = screen.PixelAt (OnScreen (Base (300, 130)));
        return pixel.getBlue() > pixel.getRed() + 40;
    }

    const juce::Point<int> presetsButton = PluginWindow::presetsButton;
    const juce::Point<int> saveButton = Base (700, 127);
    const juce::Point<int> firstPresetRow = Base (60, 47);

    PopupMenuTest::DisplayTurn displayTurn; // the pointer and the keyboard are this test's alone
    ScreenInput screen;

    /** Opens the editor, shows the preset page and saves the typed name with the mouse, until
        that file is there and its column shows it. */
    void SavePresetOnThePresetPage (const juce::File& saved)
    {
        ASSERT_NO_FATAL_FAILURE (OpenEditor());
        const auto showPresetPage = [&] { return ClickUntil (presetsButton, [&] { return PresetPageShown(); }); };
        ASSERT_TRUE (showPresetPage()) << Saved ("presets");
        // "Home" lies where "Presets" was: a repeated click on "Presets" that arrives after the
        // page came up (on a loaded machine seconds later) leads back to the main page, where
        // "Save" is the power switch. Each click on "Save" finds the preset page shown.
        int pageLeft = 0;
        const auto presetPageUp = [&] {
            // The page is judged once every click sent so far has reached the window (the
            // host's message thread has taken its events) and what it led to is painted.
            for (const int paintMs : { 0, 200, 300 })
            {
                onMessageThread ([] {});
                std::this_thread::sleep_for (std::chrono::milliseconds (paintMs));
            }
            if (PresetPageShown())
                return true;
            ++pageLeft;
            return showPresetPage();
        };
        const auto fileSaved = [&] { return saved.existsAsFile(); };
        ASSERT_TRUE (ClickUntil (saveButton, fileSaved, presetPageUp))
            << "the preset page was gone " << pageLeft << " times before a click on Save; " << Saved ("preset page");
        std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the column shows the new file
    }

    TestHost host;
    std::unique_ptr<DeviceSim::DeviceSimulator> device;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::optional<PluginWindow::Window> window; // once the editor is open
};
} // namespace

TEST_P (EditorInHost, ClosesCleanlyAfterAPresetWasRenamed)
{
    const auto saved = PresetRoot().getChildFile ("Presetname.fxb");
    ASSERT_NO_FATAL_FAILURE (SavePresetOnThePresetPage (saved));

    // Right click on the preset, "Rename" (the menu's first item), a new name, Return.
    const auto menu = screen.OpenMenu (OnScreen (firstPresetRow), Area(), waitMs);
    ASSERT_TRUE (menu.has_value()) << Saved ("preset menu");
    screen.Click ({ menu->getX() + 30, menu->getY() + 12 });
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    screen.Type ("renamed");
    screen.PressKey ("Return");
    const auto renamed = PresetRoot().getChildFile ("renamed");
    ASSERT_TRUE (waitUntil ([&] { return renamed.existsAsFile(); }, waitMs)) << Saved ("renaming");
    EXPECT_FALSE (saved.exists());
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the column shows the new name

    // Renaming again, the host closes the window while the name is being typed.
    const auto again = screen.OpenMenu (OnScreen (firstPresetRow), Area(), waitMs);
    ASSERT_TRUE (again.has_value()) << Saved ("preset menu again");
    screen.Click ({ again->getX() + 30, again->getY() + 12 });
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    screen.Type ("again");

    CloseAndRemoveAtOnce();
}

TEST_P (EditorInHost, ClosesCleanlyWhileThePresetExistsQuestionIsOpen)
{
    const auto saved = PresetRoot().getChildFile ("Presetname.fxb");
    ASSERT_NO_FATAL_FAILURE (SavePresetOnThePresetPage (saved));

    // Save again with the same name: "Preset already exists" opens in the middle of the screen.
    const juce::Point<int> screenCentre { 960, 540 };
    const auto before = screen.PixelAt (screenCentre);
    ASSERT_TRUE (ClickUntil (saveButton, [&] { return screen.PixelAt (screenCentre) != before; })) << Saved ("question");
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the question is painted

    CloseAndRemoveAtOnce();
}

TEST_P (EditorInHost, ClosesCleanlyWhileItsMenuIsOpen)
{
    ASSERT_NO_FATAL_FAILURE (OpenEditor());

    // The right-click menu of the main page is open, drawn inside the window, when the host
    // closes the window and removes the plug-in.
    ASSERT_TRUE (screen.OpenMenu (OnScreen (Base (30, 20)), Area(), waitMs).has_value()) << Saved ("menu");

    CloseAndRemoveAtOnce();
}

INSTANTIATE_TEST_SUITE_P (BothFormats, EditorInHost, testing::Values (Format::vst3, Format::vst2), NameOf);
#endif
