#include "UI/MousePopUpMenue.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "Network/CallHome.h"
#include "Platform/WebBrowser.h"
#include "Plugin/PluginProcessor.h"
#include "UI/AboutUs.h"
#include "UI/MessageBoxes.h"
#include "UI/SecondaryWindows.h"
#include "UI/Settings_Document.h"
#include "UpdateServer.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A menu item reduced to id and text, comparable with EXPECT_EQ. The operator<< below lets gtest
// print mismatches.
struct Item
{
    int id;
    juce::String text;
    bool operator== (const Item& other) const { return id == other.id && text == other.text; }
};

std::ostream& operator<< (std::ostream& stream, const Item& item)
{
    return stream << item.id << " " << item.text;
}

// The items of a menu level as they would be shown (separators left out), and its sub-menu.
std::vector<Item> ItemsOf (const juce::PopupMenu& menu, const juce::PopupMenu** subMenu = nullptr)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        items.push_back ({ item.itemID, item.text });
        if (subMenu != nullptr && item.subMenu != nullptr)
            *subMenu = item.subMenu.get();
    }
    return items;
}

// An editor as far as the menu is concerned: a window with a child, on the desktop.
struct EditorStandIn : juce::Component
{
    EditorStandIn()
    {
        addAndMakeVisible (child);
        // The child covers (20, 20) to (120, 80), so a press at (50, 40) lands on it rather than
        // on the editor itself.
        child.setBounds (20, 20, 100, 60);
        setSize (400, 200);
    }
    juce::Component child;
};

class PopUpMenu : public testing::Test
{
protected:
    void SetUp() override
    {
        onMessageThread ([this] {
            editor = std::make_unique<EditorStandIn>();
            menu = std::make_unique<MousePopUpMenue> (parts.data, parts.profile, windows, *editor);
            // Passing true also delivers events from nested children, which a press on the child
            // needs to reach the menu.
            editor->addMouseListener (menu.get(), true);
        });
    }

    void TearDown() override
    {
        // Alerts are closed first, outside the message-thread block.
        CloseAllAlerts();
        onMessageThread ([this] {
            // The listener is removed before the menu is destroyed, so the editor holds no pointer
            // to a deleted listener.
            if (editor != nullptr)
                editor->removeMouseListener (menu.get());
            menu.reset();
            editor.reset();
            windows->CloseAll();
            parts.data->messageBoxes->CloseAll(); // as the editor does when it goes
        });
        // Waits up to 30 seconds for background work started by a test to end, so none of it
        // outlives the fixture's data.
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 30000));
    }

    void Choose (int id)
    {
        onMessageThread ([&] {
            menu->SetResult (id);
            menu->TakeResult();
        });
    }

    void DeviceNames (const std::vector<std::string>& addresses)
    {
        // Device name slots are 1-based: addresses[0] goes into slot 1.
        for (size_t i = 0; i < addresses.size(); ++i)
            parts.data->deviceNames.Set ((int) i + 1, addresses[i]);
        parts.data->deviceNameCount = (int) addresses.size();
    }

    // Each open pop-up menu counts as one modal component, so this gives how many menus are open.
    static int ModalCount()
    {
        return onMessageThreadResult ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); });
    }

    InstanceParts parts;
    std::shared_ptr<SecondaryWindows> windows = std::make_shared<SecondaryWindows>();
    std::unique_ptr<EditorStandIn> editor;
    std::unique_ptr<MousePopUpMenue> menu;
};
} // namespace

TEST_F (PopUpMenu, OffersTheFoundDevicesButTheCurrentOneAtMostTen)
{
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back ("10.0.0." + std::to_string (i));

    const struct
    {
        const char* name;
        std::vector<std::string> found;
        std::string current;
        std::vector<Item> devices;
    } cases[] = {
        { "nothing found", {}, "10.0.0.1", {} },
        { "only the current device", { "10.0.0.1" }, "10.0.0.1", {} },
        { "the current device first", { "10.0.0.1", "10.0.0.2" }, "10.0.0.1", { { 32, "10.0.0.2" } } },
        { "twelve found, the fifth current",
          twelve,
          "10.0.0.5",
          { { 31, "10.0.0.1" }, { 32, "10.0.0.2" }, { 33, "10.0.0.3" }, { 34, "10.0.0.4" }, { 36, "10.0.0.6" }, { 37, "10.0.0.7" }, { 38, "10.0.0.8" }, { 39, "10.0.0.9" }, { 40, "10.0.0.10" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cases run in sequence on one fixture, each overwriting the names and count left by the
        // case before.
        DeviceNames (c.found);
        parts.data->SetIp (c.current);

        std::vector<Item> menuItems, deviceItems;
        onMessageThread ([&] {
            const auto built = menu->BuildMenu();
            const juce::PopupMenu* devices = nullptr;
            menuItems = ItemsOf (built, &devices);
            // The sub-menu must exist even when it has no devices. A failed ASSERT leaves only
            // this lambda.
            ASSERT_NE (devices, nullptr);
            deviceItems = ItemsOf (*devices);
        });
        // The top level has the same six items in every case. The sub-menu item "Change
        // Klangwolkendecke" has id 0.
        const std::vector<Item> expected { { 8, "Show IP Adress" },
                                           { 9, "Open Klangwolkendecke in browser" },
                                           { 0, "Change Klangwolkendecke" },
                                           { 12, "Search for update" },
                                           { 13, "Preferences" },
                                           { 20, "About" } };
        EXPECT_EQ (menuItems, expected);
        EXPECT_EQ (deviceItems, c.devices);
    }
}

TEST_F (PopUpMenu, CarriesOutTheChosenItem)
{
    parts.data->SetIp ("127.0.0.2");
    parts.data->SetSerial ("KWD0012345");
    std::vector<juce::String> opened;
    // Pages handed to the browser are collected here, so the expected list shows every page that
    // was opened.
    WebBrowser::ScopedOpener opener ([&] (const juce::URL& page) { opened.push_back (page.toString (false)); });

    // Id 0 stands for a menu closed without a choice, and it must open no window.
    Choose (0); // the menu closed without a choice
    EXPECT_EQ (onMessageThreadResult ([&] { return windows->Count(); }), 0);

    Choose (MousePopUpMenue::showIpAddressId);
    EXPECT_TRUE (WaitForAlert ("IP address"));

    Choose (MousePopUpMenue::openInBrowserId);
    // After this unusable address the second choice must open nothing, so only the first URL is
    // recorded.
    parts.data->SetIp ("not-an-address/../x");
    Choose (MousePopUpMenue::openInBrowserId);
    EXPECT_EQ (opened, (std::vector<juce::String> { "http://127.0.0.2" }));

    // Each choice opens one more window, at its fixed size.
    Choose (MousePopUpMenue::preferencesId);
    Choose (MousePopUpMenue::preferencesId);
    Choose (MousePopUpMenue::aboutId);
    EXPECT_EQ (CountWindows<Settings_Document> ("Klangwolkendecke Preferences"), 2);
    EXPECT_EQ (CountWindows<AboutUs> ("About"), 1);
    onMessageThread ([] {
        for (auto* window : DesktopWindows<Settings_Document> ("Klangwolkendecke Preferences"))
        {
            EXPECT_EQ (window->getWidth(), 420);
            EXPECT_EQ (window->getHeight(), 240);
            EXPECT_FALSE (window->isResizable());
            EXPECT_EQ (window->GetTabs().getCurrentTabIndex(), 0) << "the Device page first";
        }
        auto* about = DesktopWindows<AboutUs> ("About").getFirst();
        EXPECT_EQ (about->GetSerialText(), "Serial number : KWD0012345");
    });

    // The update check on demand answers in its box.
    UpdateServer server;
    // The update check is pointed at the local test server for the rest of the test.
    server.Answer (200, "a:b,upd:false,lnk:\"/x\"");
    CallHome::ScopedSite site (server.Site());
    Choose (MousePopUpMenue::searchForUpdateId);
    EXPECT_TRUE (WaitForAlert ("Perfect"));
}

TEST_F (PopUpMenu, ARightPressOnAnyChildOpensTheMenuWhichClosesWithTheEditor)
{
    onMessageThread ([this] {
        editor->setTopLeftPosition (100, 100);
        // The editor needs a peer on the desktop so events can be sent the way a window delivers
        // them.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    });
    ASSERT_TRUE (waitUntil ([this] { return onMessageThreadResult ([this] { return editor->isShowing(); }); }, 5000));

    // A press on the child as the window delivers it; the menus open right after, counted
    // before anything else can close them (a menu of a process without the focus goes at
    // its next timer tick).
    const auto menusAfterPress = [this] (juce::ModifierKeys buttons) {
        return onMessageThreadResult ([&] {
            auto* peer = editor->getPeer();
            const auto send = [&] (juce::ModifierKeys mods) {
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        { 50.0f, 40.0f }, // on the child
                                        mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
            };
            send (buttons);
            const auto menus = juce::ModalComponentManager::getInstance()->getNumModalComponents();
            // The release with no buttons ends the press, so the next call starts from a clean
            // state.
            send ({});
            return menus;
        });
    };

    EXPECT_EQ (menusAfterPress (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)), 0);
    EXPECT_EQ (menusAfterPress (juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)), 0) << "only the right button opens the menu";

    // On the preset page even a right press opens no menu.
    parts.data->displayState = MousePopUpMenue::presetPage;
    EXPECT_EQ (menusAfterPress (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)), 0) << "not on the preset page";

    // 4 is just a display state other than the preset page.
    parts.data->displayState = 4;
    ASSERT_EQ (menusAfterPress (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)), 1);

    // The editor goes while the menu is open: the menu goes with it, and no result arrives.
    onMessageThread ([this] {
        editor->removeMouseListener (menu.get());
        menu.reset();
        editor.reset();
    });
    EXPECT_TRUE (waitUntil ([] { return ModalCount() == 0; }, 5000));
}

//==============================================================================
TEST (PopUpMenuOnAProcessor, ChangeDeviceTakesTheChosenDeviceOver)
{
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    devices.push_back (StartDevice ("127.0.0.2", "KWD0000002"));
    devices.push_back (StartDevice ("127.0.0.3", "KWD0000003"));

    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<EditorStandIn> editor;
    std::unique_ptr<MousePopUpMenue> menu;
    onMessageThread ([&] {
        processor = std::make_unique<KlangwolkendeckeProcessor>();
        editor = std::make_unique<EditorStandIn>();
        menu = std::make_unique<MousePopUpMenue> (processor->ShareGlobalData(), processor->ShareProfile(), processor->GetSecondaryWindows(), *editor);
    });
    auto& data = processor->GetGlobalData();
    // A device counts as connected only when the connected flag is set and the TCP link points at
    // its address.
    const auto connectedTo = [&] (const std::string& address) { return data.connected.IsSet() && processor->GetTcpip().GetIp() == address; };
    // A chosen device is kept for the next start: its serial is in the settings file.
    const auto kept = [] (const juce::String& serial) {
        // The serial must appear as its own line in GuiSettings.txt, found next to the address
        // file of instance 1.
        return waitUntil ([&] { return AddressFileOf (1).getSiblingFile ("GuiSettings.txt").loadFileAsString().contains ("\nSerial = " + serial + ";"); }, 5000);
    };

    // No adapter is offered, so the instance's own search and check find nothing; the user
    // chooses the first device.
    ASSERT_TRUE (waitUntil ([&] { return data.deviceChecksCompleted >= 1; }, 20000));
    data.ChooseDevice ("127.0.0.2");
    ASSERT_TRUE (waitUntil ([&] { return connectedTo ("127.0.0.2"); }, 20000));
    EXPECT_TRUE (kept ("KWD0000002"));

    onMessageThread ([&] {
        data.deviceNames.Set (1, "127.0.0.2");
        data.deviceNames.Set (2, "127.0.0.3");
        data.deviceNameCount = 2;
        menu->BuildMenu();
        // The count drops to 0 after BuildMenu, so id 32 can be resolved only from the copy the
        // menu made while building.
        data.deviceNameCount = 0; // the next device check found nothing: the menu keeps its copy
        menu->SetResult (32);
        menu->TakeResult();
    });
    ASSERT_TRUE (waitUntil ([&] { return connectedTo ("127.0.0.3") && data.GetSerial() == "KWD0000003"; }, 20000));
    EXPECT_EQ (SavedAddressOf (1), "127.0.0.3");
    EXPECT_EQ (data.instanceIps.Get (1), "127.0.0.3");
    EXPECT_TRUE (kept ("KWD0000003"));
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("22:::127.0.0.3:::MousePopUpMenue:::222:::"));

    // The menu goes first, then the editor it listens to, then the processor whose data it shares.
    onMessageThread ([&] {
        menu.reset();
        editor.reset();
        processor.reset();
    });
    EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 10000));
}
