// The device-choice dialogs, the connect dialog and the preferences window used by keyboard
// alone: key presses delivered to real windows on the display as their keyboard delivers them.
#include "DeviceTestSupport.h"
#include "PopupMenuTestSupport.h"
#include "UI/DeviceDialogs.h"
#include "UI/FocusRingLookAndFeel.h"
#include "UI/MyAlertWindow.h"
#include "UI/SecondaryWindows.h"
#include "UI/Settings_Device.h"
#include "UI/Settings_Document.h"
#include "UI/Settings_Plugin.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Kind = DeviceChoiceDialog::Kind;
// The keys the tests press.
enum class Key
{
    tab,
    down,
    up,
    enter,
    escape
};

const std::vector<std::string> foundDevices = { "127.0.0.2", "127.0.0.3", "127.0.0.4" };

// An instance's windows, destroyed on the message thread as the instance destroys them.
struct InstanceWindows
{
    ~InstanceWindows()
    {
        onMessageThread ([this] { list.reset(); });
    }

    SecondaryWindows* operator->() const { return list.get(); }

    std::shared_ptr<SecondaryWindows> list = std::make_shared<SecondaryWindows>();
};

// Who has the keyboard focus, for a failure's message.
std::string FocusedName()
{
    return onMessageThreadResult ([] {
        std::string path = "nothing";
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            path += std::string (" < ") + typeid (*c).name() + " '" + c->getName().toStdString() + "' " + c->getBounds().toString().toStdString();
        return path;
    });
}

// The control itself, not one inside it; for a text field also the editor it shows while it
// has the focus.
bool HasFocusItself (juce::Component& control)
{
    return waitUntil ([&] { return onMessageThreadResult ([&] {
                                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                                return focused == &control || (dynamic_cast<juce::Label*> (&control) != nullptr && control.isParentOf (focused));
                            }); }, 3000);
}

// The control itself or, for a text field, the editor it shows while it has the focus.
bool HasFocus (juce::Component& control)
{
    return waitUntil ([&] { return onMessageThreadResult ([&] { return control.hasKeyboardFocus (true); }); }, 3000);
}

juce::KeyPress KeyPressOf (Key key)
{
    switch (key)
    {
        case Key::tab:
            return juce::KeyPress (juce::KeyPress::tabKey);
        case Key::down:
            return juce::KeyPress (juce::KeyPress::downKey);
        case Key::up:
            return juce::KeyPress (juce::KeyPress::upKey);
        case Key::enter:
            return juce::KeyPress (juce::KeyPress::returnKey, {}, '\r');
        case Key::escape:
            return juce::KeyPress (juce::KeyPress::escapeKey, {}, 27);
    }
    return {};
}

// Presses the keys one after the other, as the window's keyboard delivers them: to the
// focused control first, then up its parents, Tab moving the focus when nobody took it.
void Press (juce::Component& window, const std::vector<juce::KeyPress>& keys)
{
    for (const auto& key : keys)
        onMessageThread ([&] {
            if (auto* peer = window.getPeer())
            {
                peer->handleKeyUpOrDown (true);
                peer->handleKeyPress (key);
                peer->handleKeyUpOrDown (false);
            }
        });
}

void Press (juce::Component& window, const std::vector<Key>& keys)
{
    std::vector<juce::KeyPress> presses;
    for (const auto key : keys)
        presses.push_back (KeyPressOf (key));
    Press (window, presses);
}

void Type (juce::Component& window, const juce::String& text)
{
    std::vector<juce::KeyPress> presses;
    for (const auto character : text)
        presses.push_back (juce::KeyPress ((int) character, {}, character));
    Press (window, presses);
}

// Whether the focus ring shows around the control in a picture of its window.
bool RingShows (juce::Component& window, juce::Component& control)
{
    return onMessageThreadResult ([&] {
        const auto picture = window.createComponentSnapshot (window.getLocalBounds());
        const auto area = window.getLocalArea (&control, control.getLocalBounds());
        return picture.getPixelAt (area.getCentreX(), area.getY()) == juce::Colour (focusRingColour);
    });
}

bool ShowsRing (juce::Component& window, juce::Component& control)
{
    return waitUntil ([&] { return RingShows (window, control); }, 3000);
}

// A list dialog of an editor, opened through its request with three devices found, its window
// in front with the keyboard focus.
struct OpenListDialog
{
    explicit OpenListDialog (Kind kind)
    {
        for (size_t i = 0; i < foundDevices.size(); ++i)
            parts.data->broadcastIps.Set ((int) i + 1, foundDevices[i]);
        parts.data->broadcastCount = (int) foundDevices.size();
        parts.data->deviceFinderPending = true;
        const auto request = kind == Kind::whereIsMyDevice ? GlobalData::DialogRequest::whereIsMyDevice
                             : kind == Kind::allOccupied   ? GlobalData::DialogRequest::allOccupied
                                                           : GlobalData::DialogRequest::chooseDevice;
        parts.data->Request (request).Raise();
        onMessageThread ([&] {
            dialogs = std::make_unique<DeviceDialogs> (parts.data, parts.profile, windows.list);
            dialogs->OpenRequestedDialogs();
            dialog = kind == Kind::whereIsMyDevice ? dialogs->GetWhereIsMyWindow() : dialogs->GetDeviceChoiceWindow();
        });
        EXPECT_TRUE (PopupMenuTest::FocusWindow (Window()));
    }

    ~OpenListDialog()
    {
        onMessageThread ([&] { dialogs.reset(); });
    }

    juce::AlertWindow& Window() { return dialog->GetWindow(); }
    juce::ComboBox& List() { return *Window().getComboBoxComponent ("device"); }

    // The list, then the buttons in their order on screen.
    std::vector<juce::Component*> Controls()
    {
        std::vector<juce::Component*> controls { &List() };
        onMessageThread ([&] {
            for (auto* child : Window().getChildren())
                if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                    controls.push_back (child);
        });
        return controls;
    }

    // Waits until the dialog has been answered and its result taken, as the editor's timer does.
    bool Answered()
    {
        return waitUntil ([&] {
            onMessageThread ([&] { dialogs->TakeResults(); });
            return ! parts.data->choicePending.IsSet();
        },
                          5000);
    }

    InstanceParts parts;
    InstanceWindows windows;
    std::unique_ptr<DeviceDialogs> dialogs;
    DeviceChoiceDialog* dialog = nullptr;
};
} // namespace

TEST (KeyboardUse, TheDeviceListTakesTheRowTheArrowKeysSelectedOrCancels)
{
    PopupMenuTest::DisplayTurn turn;
    const struct
    {
        const char* name;
        Kind kind;
        std::vector<Key> keys;
        int chosenRow; // -1: cancelled
    } cases[] = {
        { "Enter", Kind::moreThanOneDevice, { Key::enter }, 0 },
        { "Down, Enter", Kind::moreThanOneDevice, { Key::down, Key::enter }, 1 },
        { "Down, Tab, Enter", Kind::whereIsMyDevice, { Key::down, Key::tab, Key::enter }, 1 },
        { "Down, Down, Up, Tab, Enter", Kind::allOccupied, { Key::down, Key::down, Key::up, Key::tab, Key::enter }, 1 },
        { "Down, Down, Enter", Kind::whereIsMyDevice, { Key::down, Key::down, Key::enter }, 2 },
        { "Down, Escape", Kind::moreThanOneDevice, { Key::down, Key::escape }, -1 },
        { "Down, Tab, Escape", Kind::whereIsMyDevice, { Key::down, Key::tab, Key::escape }, -1 },
        { "Down, Tab, Tab, Enter on Cancel", Kind::whereIsMyDevice, { Key::down, Key::tab, Key::tab, Key::enter }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenListDialog open (c.kind);
        ASSERT_TRUE (HasFocus (open.List())) << "the focus starts on the list"
                                             << " / focused: " << FocusedName();
        EXPECT_EQ (onMessageThreadResult ([&] { return open.List().getSelectedItemIndex(); }), 0);

        Press (open.Window(), c.keys);
        ASSERT_TRUE (open.Answered()) << FocusedName();
        if (c.chosenRow >= 0)
        {
            EXPECT_EQ (open.parts.data->chosenIp.Get(), foundDevices[(size_t) c.chosenRow]);
            EXPECT_EQ (open.parts.data->GetIp(), foundDevices[(size_t) c.chosenRow]);
        }
        else
        {
            EXPECT_EQ (open.parts.data->chosenIp.Get(), "");
            EXPECT_FALSE (open.parts.data->deviceFinderPending);
        }
    }
}

TEST (KeyboardUse, EveryControlOfTheDeviceListDialogsShowsTheFocus)
{
    PopupMenuTest::DisplayTurn turn;
    for (const auto kind : { Kind::moreThanOneDevice, Kind::whereIsMyDevice })
    {
        SCOPED_TRACE ((int) kind);
        OpenListDialog open (kind);
        const auto controls = open.Controls();
        ASSERT_EQ (controls.size(), kind == Kind::whereIsMyDevice ? 3u : 2u);

        // Round the dialog with Tab, back to the list.
        for (size_t i = 0; i <= controls.size(); ++i)
        {
            auto& control = *controls[i % controls.size()];
            ASSERT_TRUE (HasFocus (control)) << "stop " << i << " / focused: " << FocusedName();
            EXPECT_TRUE (ShowsRing (open.Window(), control)) << "stop " << i;
            for (auto* other : controls)
            {
                if (other == &control)
                    continue;
                EXPECT_FALSE (RingShows (open.Window(), *other)) << "stop " << i;
            }
            if (i < controls.size())
                Press (open.Window(), { Key::tab });
        }

        // The selection moves where the user sees it.
        Press (open.Window(), { Key::down });
        EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return open.List().getText(); }) == juce::String (open.dialog->GetRows()[1].text); }, 3000));
        Press (open.Window(), { Key::escape });
        EXPECT_TRUE (open.Answered());
    }
}

TEST (KeyboardUse, TheConnectDialogAnswersByKeyboard)
{
    PopupMenuTest::DisplayTurn turn;
    const struct
    {
        const char* name;
        std::vector<Key> keys;
        bool ok;
    } cases[] = {
        { "Enter", { Key::enter }, true },
        { "Tab, Enter", { Key::tab, Key::enter }, false },
        { "Tab, Tab, Enter", { Key::tab, Key::tab, Key::enter }, true },
        { "Escape", { Key::escape }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstanceParts parts;
        parts.data->SetIp ("127.0.0.7");
        parts.data->choicePending.Raise();
        InstanceWindows windows;
        auto& window = *onMessageThreadResult ([&] {
            auto& shown = windows->Add (std::make_unique<MyAlertWindow> ("Where is my Friend?", juce::Colours::white, parts.data, "127.0.0.2", "Another one was found."));
            shown.ShowAtMouse (MyAlertWindow::windowWidth, MyAlertWindow::windowHeight, true);
            return &shown;
        });
        ASSERT_TRUE (PopupMenuTest::FocusWindow (window));
        ASSERT_TRUE (HasFocus (window.GetOkButton())) << "the focus starts on Ok"
                                                      << " / focused: " << FocusedName();
        EXPECT_TRUE (ShowsRing (window, window.GetOkButton()));
        EXPECT_FALSE (RingShows (window, window.GetCancelButton()));

        Press (window, c.keys);
        const auto answered = waitUntil ([&] { return ! parts.data->choicePending.IsSet() && onMessageThreadResult ([&] { return windows->Count(); }) == 0; }, 5000);
        ASSERT_TRUE (answered) << FocusedName();
        EXPECT_EQ (parts.data->GetIp(), c.ok ? "127.0.0.2" : "127.0.0.7");
        EXPECT_EQ (parts.data->chosenIp.Get(), c.ok ? "127.0.0.2" : "");
    }
}

TEST (KeyboardUse, TabReachesEveryControlOfThePreferencesAndEscapeClosesThem)
{
    PopupMenuTest::DisplayTurn turn;
    InstanceParts parts;
    parts.data->SetGuiSettingsWriter (SafeAndLoad::GuiSettingsWriterFor (parts.settings));
    parts.data->brightnessMin = 0.0f;
    parts.data->brightnessMax = 100.0f;
    parts.data->brightness = 80.0f;
    InstanceWindows windows;
    auto& window = *onMessageThreadResult ([&] {
        auto& shown = windows->Add (std::make_unique<Settings_Document> ("Klangwolkendecke Preferences", juce::Colours::white, parts.data));
        shown.ShowAtMouse (Settings_Document::windowWidth, Settings_Document::windowHeight, false);
        return &shown;
    });
    ASSERT_TRUE (PopupMenuTest::FocusWindow (window));

    auto& bar = window.GetTabs().getTabbedButtonBar();
    auto& deviceTab = *bar.getTabButton (0);
    auto& pluginTab = *bar.getTabButton (1);
    auto& brightness = window.GetDevicePage().GetBrightnessSlider();
    auto& plugin = window.GetPluginPage();

    // Each stop of a Tab round, from the tab that has the focus; a slider's value field comes
    // right after the slider.
    const auto round = [&] (const std::vector<juce::Component*>& stops) {
        for (size_t i = 0; i < stops.size(); ++i)
        {
            if (i > 0)
                Press (window, { Key::tab });
            EXPECT_TRUE (HasFocusItself (*stops[i])) << "stop " << i << " / focused: " << FocusedName();
        }
    };
    const auto field = [] (juce::Slider& slider) { return onMessageThreadResult ([&] { return slider.getChildComponent (0); }); };

    // The "Device" page: the tabs, the brightness slider and its field, which takes a typed value.
    ASSERT_TRUE (HasFocus (deviceTab)) << "the focus starts on the first tab / focused: " << FocusedName();
    EXPECT_TRUE (ShowsRing (window, deviceTab));
    round ({ &deviceTab, &pluginTab, &brightness, field (brightness) });
    Type (window, "42");
    Press (window, { Key::tab });
    EXPECT_TRUE (HasFocus (deviceTab)) << "and round again / focused: " << FocusedName();
    EXPECT_TRUE (waitUntil ([&] { return parts.data->brightness == 42.0f; }, 3000)) << parts.data->brightness;

    // The "Plugin" page, shown from its tab by Enter, which takes the focus to the page's first
    // control: both sliders with their fields, the toggle, and round to the first tab.
    Press (window, { Key::tab, Key::enter });
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return window.GetTabs().getCurrentTabIndex(); }) == 1; }, 3000));
    auto& toggle = plugin.GetEmptyPresetToggle();
    round ({ &plugin.GetSizeSlider(), field (plugin.GetSizeSlider()), &plugin.GetResolutionSlider(), field (plugin.GetResolutionSlider()), &toggle });
    EXPECT_TRUE (ShowsRing (window, toggle));
    const auto ignored = parts.data->zeroPreset.load();
    Press (window, { Key::enter });
    EXPECT_TRUE (waitUntil ([&] { return parts.data->zeroPreset.load() != ignored; }, 3000));

    // Escape closes the window as its close button does.
    Press (window, { Key::escape });
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return windows->Count(); }) == 0; }, 5000));
}
