// A person at the built plug-in's window in a host: real mouse and keys on a
// real display, a simulated device for the plug-in to show.
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include "DeviceSimulator.h"
#include "PluginWindow.h"
#include "PopupMenuTestSupport.h"
#include "RealInput.h"
#include "ScreenInput.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <thread>

namespace
{
using Format = TestHost::Format;

using PluginWindow::Base;
using PluginWindow::scale;

constexpr int waitMs = 30000;
// Far longer than a page takes to show on a loaded machine; what waits for more input waits
// for ever.
constexpr int shownMs = 10000;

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
        onMessageThread ([&] { editor = PluginWindow::ShowEditor (*instance, { 40, 40 }); });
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
        // they ended (a discovery under way notes its end with code 1), but nothing after it
        // is an error, and no new work begins.
        const auto shutdown = LogFromTheLast ("Please quit right now!");
        ASSERT_FALSE (shutdown.isEmpty()) << "no shutdown note in the log";
        for (const auto& line : shutdown)
            EXPECT_TRUE (line.startsWith ("0:::") || line.startsWith ("1:::Ended Broadcast To All Interfaces:::")) << shutdown.joinIntoString ("\n");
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

    /** The preset page's dark blue where the main page is black and grey: right of the three
        places of columns, left of the name field. */
    bool PresetPageShown (juce::Point<int> at = Base (520, 130)) const
    {
        const auto pixel = screen.PixelAt (OnScreen (at));
        return pixel.getBlue() > pixel.getRed() + 40;
    }

    const juce::Point<int> presetsButton = PluginWindow::presetsButton;
    const juce::Point<int> saveButton = Base (700, 127);
    const juce::Point<int> firstPresetRow = Base (60, 47);

    PopupMenuTest::DisplayTurn displayTurn; // the pointer and the keyboard are this test's alone
    ScreenInput screen;

    /** Clicks "Presets" until the preset page is shown. */
    bool ShowPresetPage()
    {
        return ClickUntil (presetsButton, [&] { return PresetPageShown(); });
    }

    /** Whether the preset page is up, judged once every click sent so far has reached the window
        (the host's message thread has taken its events) and what it led to is painted; shown
        again when it is not. "Home" lies where "Presets" was: a repeated click on "Presets" that
        arrives after the page came up (on a loaded machine seconds later) leads back to the main
        page, where "Save" is the power switch and a right click opens the plug-in's own menu.
        Counts in presetPageLeft how often the page had gone. */
    bool PresetPageUp()
    {
        for (const int paintMs : { 0, 200, 300 })
        {
            onMessageThread ([] {});
            std::this_thread::sleep_for (std::chrono::milliseconds (paintMs));
        }
        if (PresetPageShown())
            return true;
        ++presetPageLeft;
        return ShowPresetPage();
    }

    int presetPageLeft = 0;

    /** Opens the editor, shows the preset page and saves the typed name with the mouse, until
        that file is there and its column shows it. Each click on "Save" finds the preset page
        up. */
    void SavePresetOnThePresetPage (const juce::File& saved)
    {
        ASSERT_NO_FATAL_FAILURE (OpenEditor());
        ASSERT_TRUE (ShowPresetPage()) << Saved ("presets");
        const auto fileSaved = [&] { return saved.existsAsFile(); };
        ASSERT_TRUE (ClickUntil (saveButton, fileSaved, [&] { return PresetPageUp(); }))
            << "the preset page was gone " << presetPageLeft << " times before a click on Save; " << Saved ("preset page");
        std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the column shows the new file
    }

    //==============================================================================
    // The preset page at the default size, in the editor's pixels: the column in place c
    // (0 to 2, left to right) lies at columnX[c] times the scale; its table 8 inside it,
    // behind a 1 pixel outline and a header of 28; rows of 22; a row's name cell after an
    // icon column of 16, 137 wide, of which the table shows 131.
    static juce::Rectangle<int> NameCell (int place, int row)
    {
        constexpr int columnX[] = { 7, 170, 340 };
        return { (int) ((float) columnX[place] * scale) + 8 + 1 + 16, (int) (5.0f * scale) + 8 + 1 + 28 + 22 * row, 131, 22 };
    }

    static constexpr int rowsShown = 4; // whole rows above the table's scroll bar

    /** The pixels of a picture of a name cell that belong to its text, as a mask: those more
        than half way from the row's colour (at the cell's right end, where short names never
        reach) to the white of the text. */
    static std::vector<bool> Ink (const juce::Image& picture)
    {
        const auto channels = [] (juce::Colour c) { return std::array<int, 3> { c.getRed(), c.getGreen(), c.getBlue() }; };
        const auto background = channels (picture.getPixelAt (picture.getWidth() - 3, picture.getHeight() / 2));
        // The channel with the most room between the row's colour and white tells best.
        const auto channel = (size_t) std::distance (background.begin(), std::min_element (background.begin(), background.end()));
        const auto room = 255 - background[channel];

        std::vector<bool> ink;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                ink.push_back (2 * (channels (picture.getPixelAt (x, y))[channel] - background[channel]) > room);
        return ink;
    }

    /** A name as the plug-in's name cell (137 pixels wide) draws it: a label in the
        framework's default look, which the plug-in and this host both use, white on black. */
    static juce::Image NameAsDrawn (const juce::String& name)
    {
        return onMessageThreadResult ([&] {
            juce::Label label;
            label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
            label.setColour (juce::Label::textColourId, juce::Colours::white);
            label.setText (name, juce::dontSendNotification);
            label.setSize (137, 22);
            return label.createComponentSnapshot (label.getLocalBounds());
        });
    }

    /** Whether the row of the column in that place shows this name (an empty name: nothing):
        the text's pixels on the screen are those of the name drawn here (a few at its edges
        may differ over another background). */
    bool RowShows (int place, int row, const juce::String& name) const
    {
        const auto cell = NameCell (place, row);
        const auto seen = Ink (screen.Capture (cell.withPosition (OnScreen (cell.getPosition()))));
        const auto drawn = Ink (NameAsDrawn (name).getClippedImage (cell.withZeroOrigin()));
        int misses = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            misses += seen[i] != drawn[i] ? 1 : 0;
        return misses <= (int) std::count (drawn.begin(), drawn.end(), true) / 20;
    }

    /** Whether the column in that place lists these names from its first row, and nothing
        below them. */
    bool ColumnShows (int place, const juce::StringArray& names) const
    {
        for (int row = 0; row < rowsShown; ++row)
            if (! RowShows (place, row, names[row]))
                return false;
        return true;
    }

    /** Right-clicks at a point of the editor and chooses the item of this index in the menu
        that opens. A menu whose item cannot be chosen yet (the copy that enables "Paste" is
        carried out at the page's next tick) is closed with Escape and opened again. */
    bool ChooseFromMenu (juce::Point<int> at, int item)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto menu = screen.OpenWholeMenu (OnScreen (at), Area(), waitMs);
            if (! menu.has_value())
                return false;
            if (screen.ChooseMenuItem (*menu, item, 5000))
                return true;
            const auto colour = screen.PixelAt (menu->getTopLeft());
            screen.PressKey ("Escape");
            waitUntil ([&] { return ! screen.MenuShown (*menu, colour); }, waitMs);
        }
        return false;
    }

    /** Whether the name of that row is being edited: its cell's left edge, the blue of the
        selected row before, is the editor's. */
    bool Editing (int place, int row) const
    {
        const auto cell = NameCell (place, row);
        return ! ScreenInput::IsNear (screen.PixelAt (OnScreen ({ cell.getX() + 1, cell.getCentreY() })), juce::Colours::lightblue, 30);
    }

    /** The host runs its message loop and still shows the plug-in's window. */
    bool HostAlive()
    {
        return onMessageThreadResult ([&] { return editor->getPeer() != nullptr && editor->isShowing(); });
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

// The preferences closed with Escape, over the main page and over the preset page, then "Home":
// the window shows each change at once, with no more input. Events that the framework had read
// from the display while it waited there for something else were left unhandled until the next
// one came: the closed window's picture stayed over the page, and a click on "Home" was carried
// out only at the next move of the pointer, on the way to a preset row, so that the main page's
// lamp, not yet shown, took the click aimed at the row.
TEST_P (EditorInHost, ShowsEachPageAtOnceAfterThePreferencesWereClosed)
{
    ASSERT_NO_FATAL_FAILURE (OpenEditor());
    const std::string preferencesTitle = "Klangwolkendecke Preferences";
    const auto preferencesShown = [&] { return RealInput::WindowsOfThisProcess (preferencesTitle); };

    // "Preferences", the menu's last item but one, opens at the mouse, over the lamp and the
    // first preset row.
    const auto openPreferences = [&] {
        std::vector<RealInput::Area> shown;
        if (! screen.OpenMenu (OnScreen (Base (30, 20)), Area(), waitMs).has_value())
            return shown;
        for (const auto* key : { "Up", "Up", "Return" })
            screen.PressKey (key);
        waitUntil ([&] { shown = preferencesShown(); return ! shown.empty(); }, waitMs);
        return shown;
    };
    // Escape, with the pointer on the window so that it has the keys (again when another
    // program took them for a moment).
    const auto closeWithEscape = [&] (const RealInput::Area& window) {
        screen.MoveTo ({ window.x + window.width / 2, window.y + 10 });
        for (int attempt = 0; attempt < 5 && ! preferencesShown().empty(); ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            screen.PressKey ("Escape");
            waitUntil ([&] { return preferencesShown().empty(); }, 2000);
        }
        return preferencesShown().empty();
    };

    for (int round = 0; round < 2; ++round)
    {
        auto preferences = openPreferences();
        ASSERT_FALSE (preferences.empty()) << Saved ("no preferences");
        ASSERT_TRUE (closeWithEscape (preferences.front())) << Saved ("escape");
        EXPECT_TRUE (waitUntil ([&] { return window->MainPageShown(); }, shownMs)) << "the closed window's picture stayed; " << Saved ("closed on main");

        preferences = openPreferences();
        ASSERT_FALSE (preferences.empty()) << Saved ("no preferences again");
        const auto besidePreferences = Base (600, 130);
        ASSERT_TRUE (ClickUntil (presetsButton, [&] { return PresetPageShown (besidePreferences); })) << Saved ("presets");
        ASSERT_TRUE (closeWithEscape (preferences.front())) << Saved ("escape again");
        EXPECT_TRUE (waitUntil ([&] { return PresetPageShown(); }, shownMs)) << "the closed window's picture stayed; " << Saved ("closed on presets");

        // One click on "Home" and nothing more.
        screen.Click (OnScreen (presetsButton));
        ASSERT_TRUE (waitUntil ([&] { return window->MainPageShown(); }, shownMs)) << "the click waited for more input; " << Saved ("home");
    }
}

TEST_P (EditorInHost, DeletesRenamesAndPastesInTheFirstColumnAndInASubFolder)
{
    const auto root = PresetRoot();
    for (const auto* name : { "Hall.fxb", "Plate.fxb", "Room.fxb", "Bank/Spring.fxb", "Bank/Tape.fxb", "Bank/Vinyl.fxb" })
        ASSERT_TRUE (root.getChildFile (name).create().wasOk() && root.getChildFile (name).replaceWithText (name));

    ASSERT_NO_FATAL_FAILURE (OpenEditor());
    ASSERT_TRUE (ShowPresetPage()) << Saved ("presets");
    ASSERT_TRUE (WaitFor ([&] { return ColumnShows (0, { "Bank", "Hall.fxb", "Plate.fxb", "Room.fxb" }); })) << Saved ("first column");

    // Where the items lie (from 0) in the preset menu, and in the menu of a column's empty area.
    constexpr int rename = 0, copy = 2, remove = 3;
    constexpr int paste = 2;
    const auto row = [] (int place, int index) { return NameCell (place, index).getPosition() + juce::Point<int> (30, 11); };
    const auto renameTo = [&] (int place, int index, const char* name) {
        if (! ChooseFromMenu (row (place, index), rename) || ! WaitFor ([&] { return Editing (place, index); }))
            return false;
        screen.Type (name);
        screen.PressKey ("Return");
        return true;
    };
    // A click on the folder in the first column, until the second shows its files.
    const auto open = [&] (int index, const juce::StringArray& files) { return ClickUntil (row (0, index), [&] { return ColumnShows (1, files); }); };
    const auto file = [&] (const char* path) { return root.getChildFile (path).existsAsFile(); };

    // Each step acts on a row with another name cell below it: a column rebuilt while the
    // person's cell has the focus hands it on to the next cell while taking the table apart.
    const struct
    {
        const char* what;
        std::function<bool()> gestures;
        int place; // of the column that shows the change
        juce::StringArray shown;
        std::function<bool()> onDisk;
    } steps[] = {
        { "delete in the first column", [&] { return ChooseFromMenu (row (0, 1), remove); }, 0, { "Bank", "Plate.fxb", "Room.fxb" }, [&] { return ! file ("Hall.fxb"); } },
        { "rename in the first column", [&] { return renameTo (0, 1, "cave"); }, 0, { "Bank", "cave", "Room.fxb" }, [&] { return file ("cave") && ! file ("Plate.fxb"); } },
        { "open the sub-folder", [&] { return open (0, { "Spring.fxb", "Tape.fxb", "Vinyl.fxb" }); }, 1, { "Spring.fxb", "Tape.fxb", "Vinyl.fxb" }, [] { return true; } },
        { "delete in the sub-folder", [&] { return ChooseFromMenu (row (1, 0), remove); }, 1, { "Tape.fxb", "Vinyl.fxb" }, [&] { return ! file ("Bank/Spring.fxb"); } },
        { "rename in the sub-folder", [&] { return renameTo (1, 0, "tiny"); }, 1, { "tiny", "Vinyl.fxb" }, [&] { return file ("Bank/tiny") && ! file ("Bank/Tape.fxb"); } },
        { "paste into the first column", [&] { return ChooseFromMenu (row (1, 0), copy) && ChooseFromMenu (row (0, 3), paste); }, 0, { "Bank", "cave", "Room.fxb", "tiny" }, [&] { return file ("tiny") && file ("Bank/tiny"); } },
        { "paste into the sub-folder", [&] { return ChooseFromMenu (row (0, 1), copy) && open (0, { "tiny", "Vinyl.fxb" }) && ChooseFromMenu (row (1, 2), paste); }, 1, { "cave", "tiny", "Vinyl.fxb" }, [&] { return file ("Bank/cave") && file ("cave"); } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_TRUE (PresetPageUp()) << Saved (step.what);
        ASSERT_TRUE (step.gestures()) << Saved (step.what);
        EXPECT_TRUE (WaitFor ([&] { return ColumnShows (step.place, step.shown) && step.onDisk(); })) << Saved (step.what);
        ASSERT_TRUE (HostAlive());
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, EditorInHost, testing::Values (Format::vst3, Format::vst2), NameOf);
#endif
