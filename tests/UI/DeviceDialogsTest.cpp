/*
 * Tests the editor's device dialogs against the shared GlobalData that a device search fills, by
 * raising a dialog request, ticking the dialogs as the editor's timer does, ending the dialog one
 * way or another and checking what the choice leaves behind. The local EditorDialogs drives a
 * DeviceDialogs over an InstanceParts without a processor. ProcessorDialogs and WhereIsMyFriend
 * run a real processor with simulated devices, so an answer also reaches the connection, the saved
 * address and the settings file. All window work runs on the message thread through
 * onMessageThread and onMessageThreadResult. Asynchronous ends are awaited by polling waitUntil
 * under a timeout.
 */
#include "UI/DeviceDialogs.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "Plugin/PluginProcessor.h"
#include "PopupMenuTestSupport.h"
#include "UI/MyAlertWindow.h"
#include "UI/SecondaryWindows.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Kind = DeviceChoiceDialog::Kind;

// One editor's dialogs over an instance's objects, without a processor: enough for every
// way a dialog can end.
struct EditorDialogs
{
    explicit EditorDialogs (InstanceParts& instance)
        : parts (instance)
    {
        // The dialogs own windows, so they are built on the message thread. They share the
        // instance's data and profile and are handed this editor's own window collection, which
        // the destructor and the "instance goes" case close.
        onMessageThread ([this] { dialogs = std::make_unique<DeviceDialogs> (parts.data, parts.profile, windows); });
    }

    ~EditorDialogs()
    {
        // The dialogs are destroyed before the collection is closed, so an open choice ends
        // through the dialogs' own teardown (the "editor closes" case relies on this) and only
        // what is left over is then closed outright.
        onMessageThread ([this] {
            dialogs.reset();
            windows->CloseAll();
        });
    }

    // What the editor's timer does each tick.
    void Tick()
    {
        // Answers from closed dialogs are taken first, then pending requests open their windows.
        // Waits call Tick repeatedly so that both halves run until a dialog's end shows in the
        // data.
        onMessageThread ([this] {
            dialogs->TakeResults();
            dialogs->OpenRequestedDialogs();
        });
    }

    DeviceChoiceDialog* Open (Kind kind)
    {
        // The where-is-my-device dialog has its own accessor, while the other two kinds share the
        // device-choice window. A null result is how the tests tell that a dialog has closed.
        return onMessageThreadResult ([&] { return kind == Kind::whereIsMyDevice ? dialogs->GetWhereIsMyWindow() : dialogs->GetDeviceChoiceWindow(); });
    }

    InstanceParts& parts;
    // Each editor gets its own window collection; DialogsBelongToTheirOwnEditor depends on one
    // editor's windows staying apart from another's.
    std::shared_ptr<SecondaryWindows> windows = std::make_shared<SecondaryWindows>();
    std::unique_ptr<DeviceDialogs> dialogs;
};

// Maps a dialog kind to the request that opens it; for example moreThanOneDevice is opened by
// chooseDevice and allOccupied by allOccupied.
GlobalData::DialogRequest RequestOf (Kind kind)
{
    switch (kind)
    {
        case Kind::moreThanOneDevice:
            return GlobalData::DialogRequest::chooseDevice;
        case Kind::allOccupied:
            return GlobalData::DialogRequest::allOccupied;
        case Kind::whereIsMyDevice:
            return GlobalData::DialogRequest::whereIsMyDevice;
    }
    // Reached only for a value outside the three enumerators, so the function still returns on
    // every path.
    return GlobalData::DialogRequest::chooseDevice;
}

// The lists a search (or a hand-out) leaves for the dialogs, and a search that waits for them.
void Found (GlobalData& data, const std::vector<std::string>& addresses)
{
    // IPs and names are stored from index 1 and device names from index 0. For the second address
    // (i = 1), broadcastIps[2] gets the address, choiceNames[2] gets "KWD0000003" and
    // choiceDeviceNames[1] gets "Studio B".
    for (size_t i = 0; i < addresses.size(); ++i)
    {
        data.broadcastIps.Set ((int) i + 1, addresses[i]);
        data.choiceNames.Set ((int) i + 1, "KWD000000" + std::to_string (i + 2));
        data.choiceDeviceNames.Set ((int) i, "Studio " + std::string (1, char ('A' + i)));
    }
    // The count, a pending finder, one running search and a raised connected flag together stand
    // for a search that waits on the dialog; ExpectCancelled checks that each of these is reset.
    data.broadcastCount = (int) addresses.size();
    data.deviceFinderPending = true;
    data.deviceSearchRunning = 1;
    data.connected.Raise();
}

// The effects every end but OK must have.
void ExpectCancelled (GlobalData& data)
{
    // Nothing may be taken over: the choice is no longer pending, the finder and the search are
    // stopped, connected is lowered, no address was chosen and no new-IP request is raised.
    EXPECT_FALSE (data.choicePending.IsSet());
    EXPECT_FALSE (data.deviceFinderPending);
    EXPECT_FALSE (data.connected.IsSet());
    EXPECT_EQ (data.deviceSearchRunning, 0);
    EXPECT_EQ (data.chosenIp.Get(), "");
    EXPECT_FALSE (data.newIpRequest.IsSet());
}

void PressEscape (DeviceChoiceDialog& dialog)
{
    // Escape is sent through the window's peer as a real key press would be, so the dialog's own
    // key handling ends it.
    onMessageThread ([&] { dialog.GetWindow().getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); });
}

void Select (DeviceChoiceDialog& dialog, int row)
{
    // Row -1 clears the selection, which the "OK with no row chosen" case uses.
    onMessageThread ([&] { dialog.GetWindow().getComboBoxComponent ("device")->setSelectedItemIndex (row); });
}
} // namespace

// The rows must be copied when the dialog opens, because the list in the data is rewritten while
// the dialog is still open.
TEST (DeviceDialogs, EachListDialogOpensThroughItsRequestWithACopyOfTheList)
{
    // Each kind runs on fresh parts and a fresh editor, so no state carries over between kinds.
    for (const auto kind : { Kind::moreThanOneDevice, Kind::allOccupied, Kind::whereIsMyDevice })
    {
        SCOPED_TRACE ((int) kind);
        InstanceParts parts;
        EditorDialogs editor (parts);
        Found (*parts.data, { "127.0.0.2", "127.0.0.3", "127.0.0.4" });
        parts.data->Request (RequestOf (kind)).Raise();
        editor.Tick();

        // Opening must mark the choice as pending and consume the request flag, so the same
        // request does not open the window again on the next tick.
        auto* dialog = editor.Open (kind);
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (parts.data->choicePending.IsSet());
        EXPECT_FALSE (parts.data->Request (RequestOf (kind)).IsSet());

        const auto& rows = dialog->GetRows();
        ASSERT_EQ (rows.size(), 3u);
        // Where-is-my-device rows combine the device name, the serial and the address. Row 1 comes
        // from index 1 of choiceDeviceNames and index 2 of the other lists, as Found stores them.
        if (kind == Kind::whereIsMyDevice)
            EXPECT_EQ (rows[1].text, "Device Name : Studio B Serial : KWD0000003 Ip : 127.0.0.3");
        else
            EXPECT_EQ (rows[1].text, "127.0.0.3");

        const auto [title, buttons, selected] = onMessageThreadResult ([&] {
            auto& window = dialog->GetWindow();
            return std::make_tuple (window.getName(), window.getNumButtons(), window.getComboBoxComponent ("device")->getSelectedItemIndex());
        });
        EXPECT_EQ (title, kind == Kind::whereIsMyDevice ? "Where is my Klangwolkendecke" : "More then one device found");
        // Only where-is-my-device offers Cancel as well as OK; the list dialogs have OK alone.
        EXPECT_EQ (buttons, kind == Kind::whereIsMyDevice ? 2 : 1);
        EXPECT_EQ (selected, 0) << "the first row is preselected";

        // The master's device check rewrites the list under the open dialog; OK takes the copy.
        parts.data->broadcastIps.Set (2, "127.0.0.9");
        Select (*dialog, 1);
        PressAlertButton (dialog->GetWindow().getName(), "OK");
        // The result is applied only when TakeResults runs, so the wait keeps ticking until the
        // window is gone.
        ASSERT_TRUE (waitUntil ([&] {
            editor.Tick();
            return editor.Open (kind) == nullptr;
        },
                                5000));

        // OK takes the address over as the instance's IP and raises newIpRequest.
        EXPECT_EQ (parts.data->chosenIp.Get(), "127.0.0.3");
        EXPECT_EQ (parts.data->GetIp(), "127.0.0.3");
        EXPECT_TRUE (parts.data->newIpRequest.IsSet()) << "taken over as the menu's device change does";
        EXPECT_FALSE (parts.data->choicePending.IsSet());
        EXPECT_EQ (parts.data->deviceSearchRunning, 0);
        // The running count drops to 0 while deviceFinderPending stays set; the search ends only
        // once the chosen device has said who it is.
        EXPECT_TRUE (parts.data->deviceFinderPending) << "the search ends once the device has been asked who it is";
        EXPECT_EQ (CountWindows<juce::AlertWindow> (title), 0);
    }
}

TEST (DeviceDialogs, EveryEndButOkTakesTheCancelPath)
{
    const struct
    {
        const char* name;
        Kind kind;
        int rows;
        // The end callback gets the editor as well, so one case can destroy the editor's dialogs
        // instead of touching the window.
        std::function<void (EditorDialogs&, DeviceChoiceDialog&)> end;
    } cases[] = {
        { "Cancel", Kind::whereIsMyDevice, 2, [] (auto&, auto& d) { PressAlertButton (d.GetWindow().getName(), "Cancel"); } },
        { "Escape, choice of several", Kind::moreThanOneDevice, 2, [] (auto&, auto& d) { PressEscape (d); } },
        { "Escape, all occupied", Kind::allOccupied, 2, [] (auto&, auto& d) { PressEscape (d); } },
        { "Escape, where is my device", Kind::whereIsMyDevice, 2, [] (auto&, auto& d) { PressEscape (d); } },
        { "the window hidden", Kind::moreThanOneDevice, 2, [] (auto&, auto& d) { onMessageThread ([&] { d.GetWindow().setVisible (false); }); } },
        { "OK on an empty list", Kind::whereIsMyDevice, 0, [] (auto&, auto& d) { PressAlertButton (d.GetWindow().getName(), "OK"); } },
        { "OK with no row chosen", Kind::allOccupied, 2, [] (auto&, auto& d) {
             // With no row selected, OK has nothing to take and has to fall back to the cancel
             // path.
             Select (d, -1);
             PressAlertButton (d.GetWindow().getName(), "OK");
         } },
        { "the editor closes", Kind::allOccupied, 2, [] (auto& e, auto&) { onMessageThread ([&] { e.dialogs.reset(); }); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstanceParts parts;
        EditorDialogs editor (parts);
        std::vector<std::string> found;
        for (int i = 0; i < c.rows; ++i)
            found.push_back ("127.0.0." + std::to_string (i + 2));
        Found (*parts.data, found);
        // The IP is set before the dialog opens so the test can check that the cancel path leaves
        // it unchanged.
        parts.data->SetIp ("127.0.0.7");
        parts.data->Request (RequestOf (c.kind)).Raise();
        editor.Tick();
        auto* dialog = editor.Open (c.kind);
        ASSERT_NE (dialog, nullptr);

        c.end (editor, *dialog);
        // In the "editor closes" case the dialogs are already gone, so ticking is skipped and the
        // wait only watches the pending flag clear.
        ASSERT_TRUE (waitUntil ([&] {
            if (editor.dialogs != nullptr)
                editor.Tick();
            return ! parts.data->choicePending.IsSet();
        },
                                5000));
        ExpectCancelled (*parts.data);
        EXPECT_EQ (parts.data->GetIp(), "127.0.0.7");
        // Index 0 is the saved-address file that is checked; no cancel may write one.
        EXPECT_FALSE (AddressFileOf (0).exists()) << "nothing saved";
    }
}

// Two instances, each with its own editor: requests, replacement and closing must stay within one
// editor's dialogs.
TEST (DeviceDialogs, DialogsBelongToTheirOwnEditor)
{
    InstanceParts first, second;
    EditorDialogs a (first), b (second);
    Found (*first.data, { "127.0.0.2", "127.0.0.3" });
    Found (*second.data, { "127.0.0.4", "127.0.0.5" });
    first.data->Request (GlobalData::DialogRequest::chooseDevice).Raise();
    second.data->Request (GlobalData::DialogRequest::allOccupied).Raise();
    a.Tick();
    b.Tick();
    auto* other = b.Open (Kind::allOccupied);
    ASSERT_NE (a.Open (Kind::moreThanOneDevice), nullptr);
    ASSERT_NE (other, nullptr);

    // A second request of the same kind replaces the first window and keeps the choice pending.
    first.data->Request (GlobalData::DialogRequest::chooseDevice).Raise();
    // A second chooseDevice request replaces the first window without ending the choice, so the
    // pending flag and the finder stay set.
    a.Tick();
    EXPECT_TRUE (first.data->choicePending.IsSet());
    EXPECT_TRUE (first.data->deviceFinderPending);
    EXPECT_EQ (b.Open (Kind::allOccupied), other) << "another editor's dialog stays open";

    // Closing one editor cancels its own choice only.
    onMessageThread ([&] { a.dialogs.reset(); });
    // Resetting the dialogs cancels the choice at once; no tick runs between the reset and these
    // checks.
    ExpectCancelled (*first.data);
    EXPECT_TRUE (second.data->choicePending.IsSet());

    // The second instance's dialog still works after the first editor has closed its own.
    Select (*other, 1);
    PressAlertButton (other->GetWindow().getName(), "OK");
    ASSERT_TRUE (waitUntil ([&] {
        b.Tick();
        return ! second.data->choicePending.IsSet();
    },
                            5000));
    EXPECT_EQ (second.data->chosenIp.Get(), "127.0.0.5");
}

TEST (DeviceDialogs, TheConnectDialogTakesTheDeviceItWasOpenedFor)
{
    // One set of parts serves all cases. Each case sets the IP, the friend address and the request
    // afresh and builds a new EditorDialogs.
    InstanceParts parts;

    const struct
    {
        const char* name;
        std::function<void (EditorDialogs&, MyAlertWindow&)> end;
        bool ok;
    } cases[] = {
        { "Ok", [] (auto&, auto& w) { onMessageThread ([&] { w.GetOkButton().triggerClick(); }); }, true },
        { "Cancel", [] (auto&, auto& w) { onMessageThread ([&] { w.GetCancelButton().triggerClick(); }); }, false },
        { "the title-bar close", [] (auto&, auto& w) { onMessageThread ([&] { w.closeButtonPressed(); }); }, false },
        { "the instance goes", [] (auto& e, auto&) { onMessageThread ([&] { e.windows->CloseAll(); }); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorDialogs editor (parts);
        // An empty list gives no rows; the connect dialog asks about friendIp instead.
        Found (*parts.data, {});
        parts.data->SetIp ("127.0.0.7");
        parts.data->friendIp.Set ("127.0.0.2"); // as the search that asks does
        parts.data->Request (GlobalData::DialogRequest::whereIsMyFriend).Raise();
        editor.Tick();
        // The choice is pending as soon as the connect dialog opens.
        EXPECT_TRUE (parts.data->choicePending.IsSet());

        // The window is found on the desktop by its title rather than through the dialogs.
        auto windows = onMessageThreadResult ([] { return DesktopWindows<MyAlertWindow> ("Where is my Friend?"); });
        ASSERT_EQ (windows.size(), 1);
        auto& window = *windows.getFirst();
        const auto [bounds, message] = onMessageThreadResult ([&] {
            window.setSize (500, 400); // resized from outside, it keeps its size
            return std::make_pair (window.getBounds(), window.GetMessageLabel().getText());
        });
        // The window stays at 300 by 160 even after setSize (500, 400).
        EXPECT_EQ (bounds.getWidth(), 300);
        EXPECT_EQ (bounds.getHeight(), 160);
        EXPECT_EQ (message, "The Klangwolkendecke which you normally use couldn't be found, but another Klangwolkendecke was found. Do you want to connect to this one?");

        // The "instance goes" case closes the window through the shared window collection, as the
        // processor's teardown would.
        c.end (editor, window);
        // The wait needs both a cleared choice and no open window, because the choice can clear
        // before the window has gone.
        ASSERT_TRUE (waitUntil ([&] { return ! parts.data->choicePending.IsSet() && CountWindows<MyAlertWindow> ("Where is my Friend?") == 0; }, 5000));
        if (c.ok)
        {
            EXPECT_EQ (parts.data->GetIp(), "127.0.0.2");
            EXPECT_TRUE (parts.data->newIpRequest.Take());
            EXPECT_EQ (parts.data->chosenIp.Get(), "127.0.0.2");
        }
        else
        {
            ExpectCancelled (*parts.data);
            EXPECT_EQ (parts.data->GetIp(), "127.0.0.7");
        }
        // Every ending must leave the editor's window collection empty.
        EXPECT_EQ (onMessageThreadResult ([&] { return editor.windows->Count(); }), 0);
    }
}

// OK must connect the device the dialog was opened for, even after a later broadcast lists another
// device first.
TEST (DeviceDialogs, TheConnectDialogOkIgnoresALaterDiscovery)
{
    // Offers loopback as an adapter so BroadcastToAllInterfaces reaches the simulated devices. The
    // returned object is kept for the whole test.
    const auto provider = LoopbackAsAdapter();
    auto first = StartDevice ("127.0.0.2", "KWD0000002");
    InstanceParts parts;
    parts.broadcast->BroadcastToAllInterfaces();
    parts.data->friendIp.Set (parts.broadcast->GetIp (1)); // as the search that asks does
    EditorDialogs editor (parts);
    parts.data->Request (GlobalData::DialogRequest::whereIsMyFriend).Raise();
    editor.Tick();

    // The master's device check broadcasts again and now finds another device first.
    first->Stop();
    auto second = StartDevice ("127.0.0.3", "KWD0000003");
    parts.broadcast->BroadcastToAllInterfaces();
    ASSERT_EQ (parts.broadcast->GetIp (1), "127.0.0.3");

    auto windows = onMessageThreadResult ([] { return DesktopWindows<MyAlertWindow> ("Where is my Friend?"); });
    ASSERT_EQ (windows.size(), 1);
    onMessageThread ([&] { windows.getFirst()->GetOkButton().triggerClick(); });
    ASSERT_TRUE (waitUntil ([&] { return ! parts.data->choicePending.IsSet(); }, 5000));
    // The first device's address was captured when the question opened.
    EXPECT_EQ (parts.data->GetIp(), "127.0.0.2");
}

//==============================================================================
namespace
{
// A real processor with its editor's dialogs, and simulated devices that the processor's own
// search cannot reach (no adapter offered), so only the dialogs decide.
class ProcessorDialogs : public testing::Test
{
protected:
    // The simulated devices start before the processor. The wait, up to 20 s, lets the processor's
    // own search end without a device, so the test's Found does not race with it.
    void SetUp() override
    {
        devices.push_back (StartDevice ("127.0.0.2", "KWD0000002"));
        devices.push_back (StartDevice ("127.0.0.3", "KWD0000003"));
        onMessageThread ([this] {
            processor = std::make_unique<KlangwolkendeckeProcessor>();
            dialogs = std::make_unique<DeviceDialogs> (processor->ShareGlobalData(), processor->ShareProfile(), processor->GetSecondaryWindows());
        });
        // The instance's own search ends without a device.
        ASSERT_TRUE (waitUntil ([this] { return ! Data().deviceFinderPending && Data().deviceSearchRunning == 0; }, 20000));
    }

    // Dialogs go before the processor, as an editor closes before its instance. Waiting for
    // DetachedWorker::Running() to reach 0 keeps background work from running into the next test.
    void TearDown() override
    {
        onMessageThread ([this] {
            dialogs.reset();
            processor.reset();
        });
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 10000));
    }

    GlobalData& Data() { return processor->GetGlobalData(); }

    void Tick()
    {
        onMessageThread ([this] {
            dialogs->TakeResults();
            dialogs->OpenRequestedDialogs();
        });
    }

    bool ConnectedTo (const std::string& address)
    {
        // Connected means the flag is raised, the TCP target is the given address and the search
        // is no longer pending.
        return Data().connected.IsSet() && processor->GetTcpip().GetIp() == address && ! Data().deviceFinderPending;
    }

    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<DeviceDialogs> dialogs;
};
} // namespace

TEST_F (ProcessorDialogs, AChosenDeviceIsTakenOverAndConnected)
{
    Found (Data(), { "127.0.0.2", "127.0.0.3" });
    // Found raises connected, so it is cleared here; otherwise ConnectedTo could pass before any
    // real connection.
    Data().connected.Clear();
    Data().Request (GlobalData::DialogRequest::chooseDevice).Raise();
    Tick();
    auto* dialog = onMessageThreadResult ([&] { return dialogs->GetDeviceChoiceWindow(); });
    ASSERT_NE (dialog, nullptr);
    Select (*dialog, 1);
    PressAlertButton ("More then one device found", "OK");

    ASSERT_TRUE (waitUntil ([&] {
        Tick();
        return ConnectedTo ("127.0.0.3");
    },
                            20000));
    // The serial comes from the chosen device. Only device B was asked /dinfo and /info, and its
    // address is saved under index 1.
    EXPECT_EQ (Data().GetSerial(), "KWD0000003");
    EXPECT_EQ (SavedAddressOf (1), "127.0.0.3");
    EXPECT_TRUE (Asked (*devices[1], "/dinfo"));
    EXPECT_TRUE (Asked (*devices[1], "/info"));
    EXPECT_FALSE (Asked (*devices[0], "/dinfo"));
}

TEST_F (ProcessorDialogs, AnOpenConnectDialogIsCancelledWhenTheInstanceGoes)
{
    // A shared copy of the data keeps it alive after the processor is destroyed, so the cancel
    // effects can still be checked.
    auto data = processor->ShareGlobalData();
    // A pending finder is set so the check can see that the cancel path clears it.
    Data().deviceFinderPending = true;
    Data().Request (GlobalData::DialogRequest::whereIsMyFriend).Raise();
    Tick();
    ASSERT_EQ (CountWindows<MyAlertWindow> ("Where is my Friend?"), 1);

    onMessageThread ([this] {
        dialogs.reset();
        processor.reset();
    });
    // The window is gone right after the reset, with no wait in between.
    EXPECT_EQ (CountWindows<MyAlertWindow> ("Where is my Friend?"), 0);
    ExpectCancelled (*data);
}

//==============================================================================
namespace
{
// An instance as a host starts it: its saved device A (127.0.0.2, serial KWD0000002) is gone and
// one other device, B, answers the discovery, so the instance's search asks "Where is my
// Friend?". The question opens while the master's device check, started when the search ended,
// broadcasts anew: B answers every discovery late, so the check's list is empty for a while.
class WhereIsMyFriend : public testing::Test
{
protected:
    // The whole instance is closed first, then the test waits for the detached workers to finish.
    void TearDown() override
    {
        Close();
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 10000));
    }

    // The settings file sits beside the address file of index 1.
    static juce::File SettingsFile() { return AddressFileOf (1).getSiblingFile ("GuiSettings.txt"); }

    // The file is written and compared as exact text, so the serial is the only part that differs
    // between keeping A and taking B.
    static juce::String SettingsWithSerial (const juce::String& serial)
    {
        return "Size = 0.1;\r\nKnob Resolution = 0;\r\nSerial = " + serial + ";\r\nFPS = 30;\r\nZeroPreset = 1;\r\nMonoMode = 0;\r\n";
    }

    // The settings folder of an instance that keeps A, and B switched on afresh.
    void KeepAWithBAround()
    {
        // The settings folder is wiped and recreated, so each case starts from A's address and A's
        // serial alone.
        const auto folder = AddressFileOf (1).getParentDirectory();
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (AddressFileOf (1).replaceWithText ("127.0.0.2"));
        ASSERT_TRUE (SettingsFile().replaceWithText (SettingsWithSerial ("KWD0000002")));

        DeviceSim::DeviceConfig config;
        config.address = "127.0.0.3";
        config.identity.serial = "KWD0000003";
        config.reportPort = 5003;
        config.rows[2].value = 102;           // PreDelay, elsewhere than the plug-in's own start value
        config.faults.discoveryDelayMs = 300; // well inside the discovery's one-second window
        // B starts switched on afresh; if it fails to start, its error text is reported.
        b = std::make_unique<SimulatedDevice> (config);
        ASSERT_TRUE (b->Start()) << b->GetError();
    }

    // The instance starts, with what its editor's timer does about the device choice.
    void Start()
    {
        onMessageThread ([this] {
            processor = std::make_unique<KlangwolkendeckeProcessor>();
            dialogs = std::make_unique<DeviceDialogs> (processor->ShareGlobalData(), processor->ShareProfile(), processor->GetSecondaryWindows());
        });
    }

    // Dialogs are destroyed before the processor, as in the other fixtures.
    void Close()
    {
        onMessageThread ([this] {
            dialogs.reset();
            processor.reset();
        });
    }

    GlobalData& Data() { return processor->GetGlobalData(); }

    // The instance's search has asked its question and is over.
    testing::AssertionResult SearchAsked()
    {
        // Waits up to 20 s for the question to be raised and the search counter to reach 0; on
        // failure the instance's log is attached.
        if (waitUntil ([&] { return Data().Request (GlobalData::DialogRequest::whereIsMyFriend).IsSet() && Data().deviceSearchRunning == 0; }, 20000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the search did not ask; it logged:\n"
                                           << LogText ("Klangwolkendecke");
    }

    bool ConnectedToB()
    {
        return Data().connected.IsSet() && processor->GetTcpip().GetIp() == "127.0.0.3" && ! Data().deviceFinderPending;
    }

    // Unlike ProcessorDialogs, loopback is offered here for the fixture's whole life, so the
    // instance's own search does reach B.
    const Platform::ScopedInterfaceProvider loopback = LoopbackAsAdapter();
    std::unique_ptr<SimulatedDevice> b;
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<DeviceDialogs> dialogs;
};
} // namespace

TEST_F (WhereIsMyFriend, TheAnswerHoldsOverARestart)
{
    PopupMenuTest::DisplayTurn turn; // Return goes to the button that has the keyboard focus
    // Builds an answer that focuses the window, waits until OK holds the keyboard focus, then
    // sends the key with its matching character, '\r' for Return.
    const auto press = [] (int key) {
        return [key] (MyAlertWindow& window) {
            ASSERT_TRUE (PopupMenuTest::FocusWindow (window));
            ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return window.GetOkButton().hasKeyboardFocus (false); }); }, 3000))
                << "the focus starts on Ok";
            onMessageThread ([&] { window.getPeer()->handleKeyPress (juce::KeyPress (key, {}, (juce::juce_wchar) (key == juce::KeyPress::returnKey ? '\r' : 27))); });
        };
    };
    // Takes a pointer to a button accessor, so Ok and Cancel share one click helper.
    const auto click = [] (juce::Button& (MyAlertWindow::*button)()) {
        return [button] (MyAlertWindow& window) { onMessageThread ([&] { (window.*button)().triggerClick(); }); };
    };
    const struct
    {
        const char* name;
        std::function<void (MyAlertWindow&)> answer;
        bool ok;
    } cases[] = {
        { "Ok", click (&MyAlertWindow::GetOkButton), true },
        { "Return", press (juce::KeyPress::returnKey), true },
        { "Cancel", click (&MyAlertWindow::GetCancelButton), false },
        { "Escape", press (juce::KeyPress::escapeKey), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (KeepAWithBAround());
        Start();
        ASSERT_TRUE (SearchAsked());
        // The dialog must open while the check broadcasts with an empty list. Because B answers
        // late, this shows that the question keeps B's address rather than reading the list.
        ASSERT_TRUE (waitUntil ([&] { return ! Data().deviceCheckDone && Data().broadcastRunning && processor->GetBroadcast().GetCount() == 0; }, 30000))
            << "no device check";

        // Only the opening half of a tick runs, so the dialog opens at exactly this point.
        onMessageThread ([&] { dialogs->OpenRequestedDialogs(); });
        auto windows = onMessageThreadResult ([] { return DesktopWindows<MyAlertWindow> ("Where is my Friend?"); });
        ASSERT_EQ (windows.size(), 1);
        EXPECT_EQ (windows.getFirst()->GetDeviceAddress(), "127.0.0.3") << "the question is about B";
        c.answer (*windows.getFirst());
        // The window and the pending choice both have to be gone before the outcome is checked.
        ASSERT_TRUE (waitUntil ([&] { return ! Data().choicePending.IsSet() && CountWindows<MyAlertWindow> ("Where is my Friend?") == 0; }, 5000));

        if (c.ok)
        {
            // B is taken over and connected, and kept: its address and its serial are saved.
            ASSERT_TRUE (waitUntil ([&] { return ConnectedToB(); }, 20000)) << "connected " << Data().connected.IsSet() << " to " << processor->GetTcpip().GetIp();
            EXPECT_EQ (SavedAddressOf (1), "127.0.0.3");
            // The settings file is rewritten asynchronously, so the test polls until it holds B's
            // serial.
            EXPECT_TRUE (waitUntil ([&] { return SettingsFile().loadFileAsString() == SettingsWithSerial ("KWD0000003"); }, 5000)) << SettingsFile().loadFileAsString();

            // B's values are taken, and a knob change goes to B.
            ASSERT_TRUE (waitUntil ([&] { return processor->IsReportReceived(); }, 20000));
            // B reports 102 for PreDelay, and 102 / 255 ≈ 0.400; the tolerance of 0.006 allows for
            // rounding.
            EXPECT_TRUE (waitUntil ([&] { return std::abs (processor->GetParameter (0)->get() - 102.0f / 255.0f) < 0.006f; }, 5000))
                << processor->GetParameter (0)->get();
            // A knob change must reach B as a request whose path starts with "/knob?2/"; rfind at
            // position 0 is a prefix test.
            processor->setParameter (0, 0.9f);
            EXPECT_TRUE (waitUntil ([&] {
                for (const auto& request : b->GetRequests())
                    if (request.path.rfind ("/knob?2/", 0) == 0)
                        return true;
                return false;
            },
                                    10000));
        }
        else
        {
            // After a cancel nothing of B is kept: the saved address and settings are still A's,
            // and B was never asked for /info.
            EXPECT_FALSE (Data().connected.IsSet());
            EXPECT_FALSE (Data().deviceFinderPending);
            EXPECT_EQ (SavedAddressOf (1), "127.0.0.2");
            EXPECT_EQ (SettingsFile().loadFileAsString(), SettingsWithSerial ("KWD0000002"));
            EXPECT_FALSE (Asked (*b, "/info")) << "B was taken over";
        }

        // The next start, with the same settings: B with no question after Ok, the question again
        // after any other answer.
        Close();
        Start();
        if (c.ok)
        {
            // After OK, B is the saved device, so the restart connects it with every dialog
            // request lowered.
            ASSERT_TRUE (waitUntil ([&] { return ConnectedToB(); }, 20000));
            for (auto& request : Data().dialogRequests)
                EXPECT_FALSE (request.IsSet());
        }
        else
        {
            // After any other answer, A is still saved and gone, so the search asks the question
            // again.
            EXPECT_TRUE (SearchAsked());
            EXPECT_FALSE (Data().connected.IsSet());
        }
        Close();
        // B is stopped here because the next case's KeepAWithBAround starts a new B.
        b.reset();
    }
}

TEST_F (WhereIsMyFriend, OkOnADeviceGoneMeanwhileLeavesTheInstanceUnconnected)
{
    ASSERT_NO_FATAL_FAILURE (KeepAWithBAround());
    Start();
    ASSERT_TRUE (SearchAsked());
    onMessageThread ([&] { dialogs->OpenRequestedDialogs(); });
    auto windows = onMessageThreadResult ([] { return DesktopWindows<MyAlertWindow> ("Where is my Friend?"); });
    ASSERT_EQ (windows.size(), 1);

    // B stops after the question opened but before OK, so the device it was opened for no longer
    // answers.
    b->Stop();
    onMessageThread ([&] { windows.getFirst()->GetOkButton().triggerClick(); });

    // The search ends once B has been asked who it is, without a device: the editor shows that
    // none was found, and nothing of B is kept.
    ASSERT_TRUE (waitUntil ([&] { return ! Data().deviceFinderPending; }, 20000));
    // Neither the connection nor B's serial is kept; the settings and the serial are still A's.
    EXPECT_FALSE (Data().connected.IsSet());
    EXPECT_EQ (SettingsFile().loadFileAsString(), SettingsWithSerial ("KWD0000002"));
    EXPECT_EQ (Data().GetSerial(), "KWD0000002");
}
