/*
 * Tests the plug-in editor with a real processor as the host of the device dialogs and other
 * boxes. Requests raised in the shared data open boxes while an editor exists, and their answers
 * move the editor between its pages. Closing the editor closes its boxes and cancels a pending
 * choice at once, and opening it runs the update check once a day. The fixture waits for the
 * processor's own unreachable search to end before opening an editor and waiting for it to load.
 * Teardown closes alerts, then the editor, then the processor, and waits for the detached workers.
 */
#include "UI/PluginEditor.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "Network/CallHome.h"
#include "Plugin/PluginProcessor.h"
#include "UI/DeviceChoiceDialog.h"
#include "UpdateServer.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Editor = KlangwolkendeckeEditor;

// A real processor with its editor, and two simulated devices that the instance's own search
// cannot reach (no adapter is offered), so only the dialogs decide.
class EditorDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        devices.push_back (StartDevice ("127.0.0.2", "KWD0000002"));
        devices.push_back (StartDevice ("127.0.0.3", "KWD0000003"));
        onMessageThread ([this] { processor = std::make_unique<KlangwolkendeckeProcessor>(); });
        // No adapter is offered, so the processor's own search ends without a device. The test
        // waits up to 30 s for that before any dialog is raised.
        ASSERT_TRUE (waitUntil ([this] { return ! Data().deviceFinderPending && Data().deviceSearchRunning == 0; }, 30000));
        OpenEditor();
    }

    void TearDown() override
    {
        CloseAllAlerts();
        CloseEditor();
        onMessageThread ([this] { processor.reset(); });
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 30000));
    }

    // With inWindow the editor gets a desktop window and a peer, which the right-press test needs
    // to deliver mouse events.
    void OpenEditor (bool inWindow = false)
    {
        onMessageThread ([&] {
            editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
            if (inWindow)
            {
                editor->setTopLeftPosition (50, 50);
                // The title bar is passed so the editor sits in an ordinary desktop window, as in
                // a host.
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }
        });
        ASSERT_TRUE (waitUntil ([this] { return onMessageThreadResult ([this] { return ! editor->IsLoading(); }); }, 30000));
    }

    void CloseEditor()
    {
        onMessageThread ([this] {
            // The processor is told before the editor is deleted, in the order a host uses.
            if (editor != nullptr)
                processor->editorBeingDeleted (editor.get());
            editor.reset();
        });
    }

    GlobalData& Data() { return processor->GetGlobalData(); }

    // What a search that cannot decide leaves behind, with the editor on its searching page.
    void SearchFound()
    {
        for (int i = 1; i <= 2; ++i)
        {
            Data().broadcastIps.Set (i, "127.0.0." + std::to_string (i + 1));
            Data().choiceNames.Set (i, "KWD000000" + std::to_string (i + 1));
        }
        Data().broadcastCount = 2;
        Data().deviceFinderPending = true;
        // The editor is put on its searching page so the tests can see which page a dialog's
        // answer leads to.
        onMessageThread ([this] { editor->SetDisplayState (Editor::searchingPage); });
    }

    int Page()
    {
        return onMessageThreadResult ([this] { return editor->GetDisplayState(); });
    }

    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<Editor> editor;
};
} // namespace

TEST_F (EditorDialogs, OkOnAChosenDeviceConnectsItAndShowsTheMainPage)
{
    SearchFound();
    // No tick is run by hand; the editor's own timer opens the box.
    Data().Request (GlobalData::DialogRequest::whereIsMyDevice).Raise();
    ASSERT_TRUE (WaitForAlert ("Where is my Klangwolkendecke"));
    onMessageThread ([] {
        auto* box = DesktopWindows<juce::AlertWindow> ("Where is my Klangwolkendecke").getFirst();
        box->getComboBoxComponent ("device")->setSelectedItemIndex (1);
    });
    PressAlertButton ("Where is my Klangwolkendecke", "OK");

    ASSERT_TRUE (waitUntil ([this] { return Page() == Editor::mainPage; }, 30000));
    EXPECT_TRUE (Data().connected.IsSet());
    EXPECT_EQ (processor->GetTcpip().GetIp(), "127.0.0.3");
    EXPECT_EQ (Data().GetSerial(), "KWD0000003");
    EXPECT_EQ (SavedAddressOf (1), "127.0.0.3");
    // Only the chosen device B was asked /dinfo.
    EXPECT_TRUE (Asked (*devices[1], "/dinfo"));
    EXPECT_FALSE (Asked (*devices[0], "/dinfo"));
}

TEST_F (EditorDialogs, EscapeLeavesTheInstanceUnconnectedOnTheNotFoundPage)
{
    SearchFound();
    Data().Request (GlobalData::DialogRequest::chooseDevice).Raise();
    ASSERT_TRUE (WaitForAlert ("More then one device found"));
    onMessageThread ([] {
        auto* box = DesktopWindows<juce::AlertWindow> ("More then one device found").getFirst();
        box->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    // Escape leads to the not-found page, and no address file is written for index 1.
    ASSERT_TRUE (waitUntil ([this] { return Page() == Editor::deviceNotFoundPage; }, 10000));
    EXPECT_FALSE (Data().connected.IsSet());
    EXPECT_FALSE (Data().choicePending.IsSet());
    EXPECT_EQ (Data().deviceSearchRunning, 0);
    EXPECT_FALSE (AddressFileOf (1).exists());
}

TEST_F (EditorDialogs, ClosingTheEditorCancelsItsOpenDialog)
{
    SearchFound();
    Data().Request (GlobalData::DialogRequest::allOccupied).Raise();
    ASSERT_TRUE (WaitForAlert ("More then one device found"));
    EXPECT_TRUE (Data().choicePending.IsSet());
    // The box is open, but nothing is modal.
    EXPECT_EQ (onMessageThreadResult ([] { return juce::Component::getCurrentlyModalComponent(); }), nullptr);

    CloseEditor();
    EXPECT_EQ (CountWindows<juce::AlertWindow> ("More then one device found"), 0);
    EXPECT_FALSE (Data().choicePending.IsSet());
    EXPECT_FALSE (Data().deviceFinderPending);
    EXPECT_FALSE (Data().connected.IsSet());

    // A request raised while no editor is open waits for the next one.
    Data().Request (GlobalData::DialogRequest::chooseDevice).Raise();
    // The request raised while no editor existed is shown by the next editor that opens.
    OpenEditor();
    EXPECT_TRUE (WaitForAlert ("More then one device found"));
}

// A host may remove the plug-in right after closing its window, before the message loop turns
// again: an open box is gone by the time the editor is, and nothing answers it later.
TEST_F (EditorDialogs, ClosingTheEditorClosesAnOpenBoxAtOnce)
{
    // The preset file already exists with the text "kept", so saving asks whether to overwrite it.
    const auto preset = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Hall.fxb");
    ASSERT_TRUE (preset.replaceWithText ("kept"));
    Data().presetSavePath.Set (preset.getFullPathName());
    onMessageThread ([&] {
        processor->SafeCustomPreset();
        EXPECT_EQ (DesktopWindows<juce::AlertWindow> ("Preset already exists").size(), 1);
        // Nothing modal: a VST2 host closing the window then would make JUCE defer the
        // editor's deletion.
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        // The box must be gone as soon as the editor is deleted, within the same message-thread
        // call.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (DesktopWindows<juce::AlertWindow> ("Preset already exists").size(), 0);
    });

    // Nothing may answer the closed box later: for 500 ms the file still reads "kept".
    EXPECT_FALSE (waitUntil ([&] { return preset.loadFileAsString() != "kept"; }, 500));
}

TEST_F (EditorDialogs, ARightPressOnTheEditorOpensItsMenuWhichClosesWithIt)
{
    CloseEditor();
    OpenEditor (true);

    // A right press on one of the editor's children as the window delivers it; the menu is
    // counted right after, before anything else can close it.
    const auto menus = onMessageThreadResult ([this] {
        // Picks a visible child that is topmost at its own centre; the last one found wins, and
        // the point stays (0, 0) if none qualifies.
        juce::Point<int> point;
        // A text field shows its own menu besides this one, so the press goes elsewhere.
        for (auto* child : editor->getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty() && dynamic_cast<juce::TextEditor*> (child) == nullptr
                && editor->getComponentAt (child->getBounds().getCentre()) == child)
                point = child->getBounds().getCentre();
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                             point.toFloat(),
                                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis());
        // The modal count is read inside the same call, before anything can dismiss the menu.
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    });
    ASSERT_EQ (menus, 1);

    const auto modalCount = [] { return onMessageThreadResult ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }); };
    CloseEditor();
    // Closing the editor must dismiss its menu; the test waits for the modal count to reach 0.
    EXPECT_TRUE (waitUntil ([&] { return modalCount() == 0; }, 5000));
}

TEST_F (EditorDialogs, OpeningTheEditorRunsTheDailyUpdateCheckOncePerDay)
{
    UpdateServer server;
    server.Answer (200, "a:b,upd:true,lnk:\"/x/y\"");
    // The update check is pointed at the local server, and a serial is set so the check has a
    // device to ask about.
    CallHome::ScopedSite site (server.Site());
    Data().SetSerial ("KWD0012345");

    CloseEditor();
    OpenEditor();
    ASSERT_TRUE (WaitForAlert ("Plug-in update available"));
    CloseAllAlerts();

    CloseEditor();
    OpenEditor();
    // The second editor opens on the same day and must not ask the server again.
    CloseEditor();
    onMessageThread ([this] { processor.reset(); });
    ASSERT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 30000));
    // Destroying the processor and waiting for its workers ensures that every request has been
    // counted, so exactly one means one check per day.
    EXPECT_EQ (server.Requests().size(), 1u);
}
