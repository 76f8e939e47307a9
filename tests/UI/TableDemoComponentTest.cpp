/*
 * Tests TableDemoComponent as one column of the preset browser over a folder tree built by
 * PresetTreeFixture. The tests cover renaming, deleting, copying and pasting presets, making
 * folders, and clicks, menus and edit requests reaching the right row after scrolling. The column
 * reports to a PresetStore whose fields the tests read (selection, clipboard, rename result, new
 * folder) and shows its dialogs through a shared MessageBoxes. All work on the column runs on the
 * message thread. A PageTick timer calls the column's Tick every 10 ms as the page does, and
 * TearDown takes everything down in an order that leaves nothing pointing at a destroyed object.
 */
#include "UI/MessageBoxes.h"
#include "UI/TableDemoComponent.h"

#include "PopupMenuTestSupport.h"
#include "PresetTreeFixture.h"
#include "Rendering.h"

using Cell = TableDemoComponent::EditableTextCustomComponent;

class PresetColumn : public PresetTreeFixture
{
protected:
    void SetUp() override
    {
        PresetTreeFixture::SetUp();
        // Made after the base SetUp, which provides root.
        store = std::make_unique<PresetStore> (root);
    }

    void TearDown() override
    {
        onMessageThread ([this] {
            // Open menus are dismissed first, so none outlives the column that opened it.
            PopupMenuTest::DismissMenus();
            // The timer stops before the column goes, so Tick cannot run on a half-destroyed
            // column.
            pageTick.stopTimer();
            // The column is destroyed before the store, because it was built with a reference to
            // *store.
            column.reset();
            store.reset();
            boxes->CloseAll();
        });
    }

    /** Shows the folder as a column of this level in a window of its own. */
    void ShowColumn (const juce::File& folder, int level = 0)
    {
        onMessageThread ([&] {
            // The old column leaves the desktop before the new one is made, so only one column
            // exists at a time.
            column.reset();
            column = std::make_unique<TableDemoComponent> (folder, ListOf (folder), folder.getFileName(), level, 0.1f, *store, *boxes);
            // Records revealed paths instead of opening the file system, so tests can read what
            // Open in file system chose.
            column->revealToUser = [this] (const juce::File& file) { revealed.add (file.getFullPathName()); };
            column->setBounds (100, 100, 165, 150);
            column->addToDesktop (0);
            column->setVisible (true);
            // Cleared so that AskedForRebuild sees only requests made after showing.
            store->selectionChanged = false;
            // Starting an already running timer restarts it.
            pageTick.startTimer (10);
        });
    }

    int RowOf (const juce::String& name)
    {
        const auto& entries = column->GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i;
        // Records the failure but lets the test go on; -1 is no row.
        ADD_FAILURE() << "no row " << name;
        return -1;
    }

    /** The name cell that shows a row now (scrolled into view first). Message thread. */
    Cell* CellFor (int row)
    {
        // getCellComponent gives a component only for rows on screen, so the row is scrolled into
        // view first.
        column->GetTable().scrollToEnsureRowIsOnscreen (row);
        // Column 2 is the name column, whose cells are EditableTextCustomComponent.
        return dynamic_cast<Cell*> (column->GetTable().getCellComponent (2, row));
    }

    /** True when the column asked the page to rebuild it. */
    bool AskedForRebuild (const juce::File& folder, int level = 0)
    {
        // std::exchange clears the flag, so each call consumes at most one request. A rebuild
        // asked by a column of level n records selectedLevel n - 1, for example -1 for the root
        // column at level 0.
        return std::exchange (store->selectionChanged, false) && store->selectedIsFolder && store->selectedPath == folder
               && store->selectedLevel == level - 1;
    }

    /** Runs the column's tick, as the preset page does while it is shown. */
    struct PageTick : juce::Timer
    {
        explicit PageTick (PresetColumn& fixtureToTick)
            : fixture (fixtureToTick)
        {}
        void timerCallback() override
        {
            // The column is null between tests and briefly inside ShowColumn.
            if (fixture.column != nullptr)
                fixture.column->Tick();
        }
        PresetColumn& fixture;
    };

    PopupMenuTest::DisplayTurn displayTurn;
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<MessageBoxes> boxes = std::make_shared<MessageBoxes>();
    std::unique_ptr<TableDemoComponent> column;
    juce::StringArray revealed;
    // Declared after column, so it is destroyed before it.
    PageTick pageTick { *this };
};

TEST_F (PresetColumn, RenamesOnlyToAFreeAcceptableNameAndAlwaysShowsTheDisk)
{
    // Each entry is listed as its kind, d for a folder and f for a file, and its name, joined by
    // "|".
    const char* const unchanged = "d Bank|f a.fxb|f b.fxb";
    const struct
    {
        const char* newName;
        const char* afterwards;
        const char* reason; // what the page is told
    } cases[] = {
        { "Hall", "d Bank|f b.fxb|f Hall", "" }, // nothing appended
        { "b.fxb", unchanged, PresetStore::takenNameRefusal },
        { "Bank", unchanged, PresetStore::takenNameRefusal },
        { "../a.fxb", unchanged, "Not allowed: / \\ < > : \" | ? *" },
        { "Bank/a.fxb", unchanged, "Not allowed: / \\ < > : \" | ? *" },
        { "", unchanged, "Please type a name." },
        { "Con.fxb", unchanged, "Windows reserves this name." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.newName);
        // Rebuilt for each case, so every rename starts from the same three entries.
        root.deleteRecursively();
        Preset ("a.fxb", "A");
        Preset ("b.fxb", "B");
        Folder ("Bank");
        ShowColumn (root);

        onMessageThread ([&] { column->RenameEntry (RowOf ("a.fxb"), c.newName); });
        EXPECT_EQ (NamesIn (root), c.afterwards);
        // Neither the other preset nor the folder is touched by any case, accepted or refused.
        EXPECT_EQ (root.getChildFile ("b.fxb").loadFileAsString(), "B");
        EXPECT_TRUE (root.getChildFile ("Bank").isDirectory());
        // Accepted or refused, each rename asks for a rebuild and reports its result, so the
        // column always shows what is on disk.
        EXPECT_TRUE (AskedForRebuild (root));
        EXPECT_TRUE (std::exchange (store->renameReported, false));
        EXPECT_EQ (store->renameRefusal, c.reason);
        EXPECT_EQ (store->renameLevel, 0);
    }
}

TEST_F (PresetColumn, ATypedNameRenamesTheEntryTheCellShows)
{
    Folder ("Sub/Bank");
    Preset ("Sub/a.fxb");
    // A level 1 column, so the rebuild is expected at level 1.
    ShowColumn (root.getChildFile ("Sub"), 1);

    onMessageThread ([&] {
        auto* cell = CellFor (RowOf ("Bank"));
        ASSERT_NE (cell, nullptr);
        cell->showEditor();
        cell->getCurrentTextEditor()->setText ("Hall", juce::dontSendNotification);

        // The table refreshes its rows while the name is typed (a new selection, a changed
        // list or columns): the edit and what was typed stay.
        auto& table = column->GetTable();
        // A new selection and updateContent both refresh the rows while the editor is open.
        table.selectRow (RowOf ("a.fxb"));
        table.updateContent();
        ASSERT_TRUE (cell->isBeingEdited());
        EXPECT_EQ (cell->getCurrentTextEditor()->getText(), "Hall");

        // Return commits the edit; the rename reaches the disk later, so the check below polls for
        // up to 10 s.
        cell->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });
    EXPECT_TRUE (waitUntil ([&] { return NamesIn (root.getChildFile ("Sub")) == "d Hall|f a.fxb"; }, 10000));
    EXPECT_TRUE (onMessageThreadResult ([&] { return AskedForRebuild (root.getChildFile ("Sub"), 1); }));
}

TEST_F (PresetColumn, EditingANameLeavesNothingModalThatWouldKeepAClosedWindowAlive)
{
    // A VST2 host that closes the window while anything of the plug-in is modal gets
    // it deleted later, from its own thread: editing must not be modal.
    Preset ("a.fxb");
    ShowColumn (root);
    onMessageThread ([&] {
        auto* cell = CellFor (RowOf ("a.fxb"));
        ASSERT_NE (cell, nullptr);
        // The Rename menu choice opens the inline editor of the cell.
        cell->HandlePresetMenu (TableDemoComponent::presetRename);
        EXPECT_TRUE (cell->isBeingEdited());
        // No modal component exists while the name is edited.
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

        // Return still commits what was typed.
        cell->getCurrentTextEditor()->setText ("b.fxb", juce::dontSendNotification);
        cell->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });
    EXPECT_TRUE (waitUntil ([&] { return NamesIn (root) == "f b.fxb"; }, 10000));
}

TEST_F (PresetColumn, DeleteRemovesThePresetFileOnly)
{
    Preset ("a.fxb");
    Folder ("Bank");
    ShowColumn (root);

    onMessageThread ([&] {
        // The preset Delete choice on a folder's cell, and DeleteEntry on the folder's row, both
        // leave the folder in place.
        CellFor (RowOf ("Bank"))->HandlePresetMenu (TableDemoComponent::presetDelete);
        column->DeleteEntry (RowOf ("Bank"));
    });
    EXPECT_EQ (NamesIn (root), "d Bank|f a.fxb");

    // On a preset's cell the same choice removes the file and asks for a rebuild.
    onMessageThread ([&] { CellFor (RowOf ("a.fxb"))->HandlePresetMenu (TableDemoComponent::presetDelete); });
    EXPECT_EQ (NamesIn (root), "d Bank");
    EXPECT_TRUE (AskedForRebuild (root));
}

TEST_F (PresetColumn, PasteCopiesAtOnceIntoAFolderWithoutThatName)
{
    const auto source = Preset ("a.fxb", "A");
    Folder ("Bank");
    // Other already holds a folder named like the clipboard file.
    Folder ("Other/a.fxb"); // a folder of that name is never replaced
    ShowColumn (root);

    onMessageThread ([&] {
        store->SetClipboard (source);
        // No dialog is answered here, so this paste must copy at once.
        CellFor (RowOf ("Bank"))->HandleFolderMenu (TableDemoComponent::folderPaste);
        CellFor (RowOf ("Other"))->HandleFolderMenu (TableDemoComponent::folderPaste);
    });
    EXPECT_EQ (root.getChildFile ("Bank/a.fxb").loadFileAsString(), "A");
    EXPECT_TRUE (root.getChildFile ("Other/a.fxb").isDirectory());
    // A paste into a folder cell opens that folder in the next column.
    EXPECT_TRUE (AskedForRebuild (root.getChildFile ("Bank"), 1));
}

TEST_F (PresetColumn, PasteAsksBeforeReplacingAndNeverEmptiesAPreset)
{
    const auto source = Preset ("a.fxb", "A");
    const auto other = Preset ("Bank/a.fxb", "old");
    ShowColumn (root);
    onMessageThread ([&] { store->SetClipboard (source); });

    // Onto the clipboard file itself: asked, and neither answer empties it.
    for (const char* answer : { "Cancel", "OK" })
    {
        SCOPED_TRACE (answer);
        // A background paste targets this column's folder, which already holds the clipboard file
        // itself.
        onMessageThread ([&] { column->HandleBackgroundMenu (TableDemoComponent::backgroundPaste); });
        ASSERT_TRUE (PopupMenuTest::AnswerAlertBox ("Preset already exists", answer));
        // An empty round trip lets the answer be handled before the file is read.
        onMessageThread ([] {});
        EXPECT_EQ (source.loadFileAsString(), "A");
    }

    onMessageThread ([&] { CellFor (RowOf ("Bank"))->HandleFolderMenu (TableDemoComponent::folderPaste); });
    ASSERT_TRUE (PopupMenuTest::AnswerAlertBox ("Preset already exists", "Cancel"));
    onMessageThread ([] {});
    EXPECT_EQ (other.loadFileAsString(), "old");

    onMessageThread ([&] { CellFor (RowOf ("Bank"))->HandleFolderMenu (TableDemoComponent::folderPaste); });
    ASSERT_TRUE (PopupMenuTest::AnswerAlertBox ("Preset already exists", "Ok"));
    // The confirmed copy is written later, so the check polls for up to 10 s.
    EXPECT_TRUE (waitUntil ([&] { return other.loadFileAsString() == "A"; }, 10000));

    // A clipboard file that was deleted or renamed away copies nothing and asks nothing.
    other.replaceWithText ("old");
    // The clipboard still names the old path, which no longer exists.
    ASSERT_EQ (FileSystem::RenameNoReplace (source, root.getChildFile ("moved.fxb")), FileSystem::Result::done);
    onMessageThread ([&] {
        CellFor (RowOf ("Bank"))->HandleFolderMenu (TableDemoComponent::folderPaste);
        column->HandleBackgroundMenu (TableDemoComponent::backgroundPaste);
        // Neither paste opened a dialog.
        EXPECT_EQ (PopupMenuTest::FindAlertBox ("Preset already exists"), nullptr);
    });
    EXPECT_EQ (other.loadFileAsString(), "old");
    EXPECT_FALSE (source.exists());
}

TEST_F (PresetColumn, NewFolderTakesTheFirstNameNoEntryHas)
{
    Folder ("Sub/untitled folder");
    // Taken names count whether a folder or a file holds them, so the first free one is "untitled
    // folder 2".
    Preset ("Sub/untitled folder 1"); // a file holds the name as well
    ShowColumn (root.getChildFile ("Sub"), 1);

    onMessageThread ([&] { column->HandleBackgroundMenu (TableDemoComponent::backgroundNewFolder); });
    EXPECT_TRUE (root.getChildFile ("Sub/untitled folder 2").isDirectory());
    EXPECT_TRUE (store->newFolderPending);
    EXPECT_EQ (store->newFolderName, "untitled folder 2");
    EXPECT_EQ (store->newFolderParent, root.getChildFile ("Sub"));
    // The new folder is announced with the parent's scan level, one less than this column's level
    // 1.
    EXPECT_EQ (store->newFolderScanLevel, 0);

    // Nothing created, nothing announced.
    store->newFolderPending = false;
    // With the folder gone the new folder cannot be made; nothing is announced and Sub is not made
    // again.
    root.getChildFile ("Sub").deleteRecursively();
    onMessageThread ([&] { column->HandleBackgroundMenu (TableDemoComponent::backgroundNewFolder); });
    EXPECT_FALSE (store->newFolderPending);
    EXPECT_FALSE (root.getChildFile ("Sub").exists());
}

TEST_F (PresetColumn, AfterScrollingEveryCellActsOnTheRowItShows)
{
    Fill150 (root);
    ShowColumn (root);

    onMessageThread ([&] {
        const auto& entries = column->GetEntries();
        ASSERT_EQ (entries.size(), 150u);

        // Scroll down through the whole list, so that cells made for folder rows
        // are reused for file rows far beyond row 98.
        for (const int row : { 0, 60, 108, 112, 149 })
        {
            SCOPED_TRACE (row);
            auto* cell = CellFor (row);
            ASSERT_NE (cell, nullptr);
            const auto& entry = entries[(size_t) row];
            EXPECT_EQ (cell->GetRow(), row);
            EXPECT_EQ (cell->getText(), entry.name);

            revealed.clear();
            // Both choices go to every cell: Open acts only on folders and Copy only on presets,
            // and the checks below show which one took effect.
            cell->HandleFolderMenu (TableDemoComponent::folderOpen);
            cell->HandlePresetMenu (TableDemoComponent::presetCopy);
            if (entry.isFolder)
            {
                EXPECT_EQ (revealed.joinIntoString ("|"), entry.path.getFullPathName());
                EXPECT_NE (store->clipboardPath, entry.path);
            }
            else
            {
                EXPECT_TRUE (revealed.isEmpty());
                EXPECT_EQ (store->clipboardPath, entry.path);
            }

            // A left click selects the row and sets the current folder: a folder row opens it in
            // column 1, a preset row keeps root in column 0.
            Click (*cell, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            EXPECT_EQ (store->selectedPath, entry.path);
            EXPECT_EQ (store->selectedIsFolder, entry.isFolder);
            EXPECT_EQ (column->GetTable().getSelectedRow(), row);
            EXPECT_EQ (store->currentFolder, entry.isFolder ? entry.path : root);
            EXPECT_EQ (store->currentFolderColumn, entry.isFolder ? 1 : 0);
        }
    });

    // An edit request for a row far beyond 98 reaches the cell that shows it.
    Cell* cell = nullptr;
    onMessageThread ([&] {
        cell = CellFor (130);
        // The cell is looked up after scrolling, and the request is made for the row it shows.
        store->RequestEdit (0, 130);
    });
    ASSERT_NE (cell, nullptr);
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return cell->isBeingEdited(); }); }, 10000));

    // So does one for the last row on screen when the first is cut off too.
    onMessageThread ([&] {
        auto& view = *column->GetTable().getViewport();
        const auto rowHeight = column->GetTable().getRowHeight();
        // Half a row past row 40, so the first visible row is cut off.
        view.setViewPosition (0, 40 * rowHeight + rowHeight / 2);
        // The row under the last visible pixel: with a row height of 20 and a view height of 130,
        // the position is 810 and the row is (810 + 129) / 20 = 46.
        const auto lastRow = (view.getViewPositionY() + view.getViewHeight() - 1) / rowHeight;
        cell = dynamic_cast<Cell*> (column->GetTable().getCellComponent (2, lastRow));
        store->RequestEdit (0, lastRow);
    });
    ASSERT_NE (cell, nullptr);
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return cell->isBeingEdited(); }); }, 10000));
}

TEST_F (PresetColumn, EveryClickOnTheEmptyAreaRecordsItsColumn)
{
    Preset ("Sub/a.fxb");
    ShowColumn (root.getChildFile ("Sub"), 1);

    onMessageThread ([&] {
        store->currentFolder = root;
        store->currentFolderColumn = 0;
        // The point lies below the rows inside the 165 by 150 column; a left click records the
        // column's folder and level without opening a menu.
        column->backgroundClicked (MouseEventAt (*column, { 80.0f, 140.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), { 80.0f, 140.0f }));
        EXPECT_EQ (store->currentFolder, root.getChildFile ("Sub"));
        EXPECT_EQ (store->currentFolderColumn, 1);
        EXPECT_TRUE (PopupMenuTest::OpenMenuItems().empty());
    });
}

TEST_F (PresetColumn, MenusOfferTheirItemsAndCarryOutTheChoice)
{
    const auto preset = Preset ("a.fxb");
    Folder ("Bank");
    ShowColumn (root);

    // Right clicks as the mouse makes them: the menu opens where the pointer is.
    const auto rightClickOn = [this] (juce::Component& target, juce::Point<int> local) {
        return [this, &target, local] {
            PopupMenuTest::ClickWithPointerAt (*column, target.localPointToGlobal (local), [&] {
                const auto at = local.toFloat();
                const auto event = MouseEventAt (target, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), at);
                // The empty area is reached through backgroundClicked, a cell through its own
                // mouseDown.
                if (&target == column.get())
                    column->backgroundClicked (event);
                else
                    target.mouseDown (event);
            });
        };
    };
    const auto menu = [this] (const std::function<void()>& open, const char* choice) {
        const auto items = PopupMenuTest::OpenAndChoose (*column, open, choice);
        // Items are described as one text joined by "|", disabled ones marked "(off)"; "no menu"
        // when nothing opened.
        return items ? PopupMenuTest::Describe (*items) : juce::String ("no menu");
    };

    // The empty area, clipboard empty.
    EXPECT_EQ (menu (rightClickOn (*column, { 80, 140 }), "New folder"), "Rename (off)|Open in file system|Paste (off)|New folder");
    // The choice is carried out later, so the test polls for up to 10 s.
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return store->newFolderPending; }); }, 10000));
    EXPECT_TRUE (root.getChildFile ("untitled folder").isDirectory());

    // A preset cell: closing the menu without a choice does nothing; Copy.
    Cell* presetCell = onMessageThreadResult ([&] { return CellFor (RowOf ("a.fxb")); });
    // An empty choice closes the menu without choosing; nothing changes.
    EXPECT_EQ (menu (rightClickOn (*presetCell, { 20, 5 }), ""), "Rename|Open in file system|Copy|Delete");
    EXPECT_EQ (menu (rightClickOn (*presetCell, { 20, 5 }), "Copy"), "Rename|Open in file system|Copy|Delete");
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return store->clipboardFull; }); }, 10000));
    EXPECT_EQ (store->clipboardPath, preset);
    EXPECT_TRUE (preset.existsAsFile());

    // A folder cell: Paste, now enabled.
    Cell* folderCell = onMessageThreadResult ([&] { return CellFor (RowOf ("Bank")); });
    // A folder's menu has Paste, now enabled by the copied preset, and no Copy or Delete.
    EXPECT_EQ (menu (rightClickOn (*folderCell, { 20, 5 }), "Paste"), "Rename|Open in file system|Paste");
    EXPECT_TRUE (waitUntil ([&] { return root.getChildFile ("Bank/a.fxb").existsAsFile(); }, 10000));
}
