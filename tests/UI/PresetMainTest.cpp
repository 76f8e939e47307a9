#include "UI/PresetMain.h"

#include "Plugin/PluginProcessor.h"
#include "PopupMenuTestSupport.h"
#include "PresetTreeFixture.h"
#include "ProcessorFixture.h"
#include "Rendering.h"
#include "UI/Knob.h"
#include "UI/MessageBoxes.h"
#include "UI/PluginEditor.h"

using Cell = TableDemoComponent::EditableTextCustomComponent;

/** A preset page on the desktop, with its own GlobalData in place of a processor's. */
class PresetPage : public PresetTreeFixture
{
protected:
    void SetUp() override
    {
        PresetTreeFixture::SetUp();
        profile = std::make_shared<KlangwolkendeckeProfile>();
        globalData = std::make_shared<GlobalData> (profile);
    }

    void TearDown() override
    {
        // The boxes go with the page, as with the editor.
        onMessageThread ([this] {
            PopupMenuTest::DismissMenus();
            page.reset();
            globalData->messageBoxes->CloseAll();
        });
    }

    void OpenPage (GlobalData& data)
    {
        onMessageThread ([&] {
            page = std::make_unique<PresetMain> (*profile, data, documents);
            page->SetScale (0.1f);
            page->setBounds (0, 0, 900, 160);
            page->addToDesktop (0);
            page->setVisible (true);
        });
    }

    void OpenPage() { OpenPage (*globalData); }

    TableDemoComponent* Column (int level)
    {
        return onMessageThreadResult ([&] { return page->GetColumn (level); });
    }

    /** The names a column lists, "d " before folders and "f " before files. */
    juce::String Listed (int level)
    {
        return onMessageThreadResult ([&] {
            juce::StringArray names;
            if (auto* column = page->GetColumn (level))
                for (const auto& entry : column->GetEntries())
                    names.add ((entry.isFolder ? "d " : "f ") + entry.name);
            return names.joinIntoString ("|");
        });
    }

    /** Clicks the row of that name in the column of a level, as the mouse does. */
    void ClickRow (int level, const juce::String& name, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        onMessageThread ([&] {
            auto* column = page->GetColumn (level);
            ASSERT_NE (column, nullptr);
            const auto& entries = column->GetEntries();
            for (int row = 0; row < (int) entries.size(); ++row)
                if (entries[(size_t) row].name == name)
                {
                    column->GetTable().scrollToEnsureRowIsOnscreen (row);
                    auto* cell = dynamic_cast<Cell*> (column->GetTable().getCellComponent (2, row));
                    ASSERT_NE (cell, nullptr);
                    PopupMenuTest::ClickWithPointerAt (*page, cell->getScreenBounds().getCentre(), [&] { Click (*cell, mods); });
                    return;
                }
            FAIL() << "no row " << name;
        });
    }

    /** Waits until the column of a level is a new one showing these entries. */
    bool WaitForColumn (int level, const juce::String& listed)
    {
        return waitUntil ([&] { return Listed (level) == listed && IsShown (level); }, 10000);
    }

    bool IsShown (int level)
    {
        return onMessageThreadResult ([&] { auto* c = page->GetColumn (level); return c != nullptr && c->isVisible(); });
    }

    void Save (const juce::String& typedName)
    {
        onMessageThread ([&] {
            page->GetNameField().setText (typedName);
            page->GetSaveButton().triggerClick();
        });
    }

    PopupMenuTest::DisplayTurn displayTurn;
    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<GlobalData> globalData;
    std::unique_ptr<PresetMain> page;
};

TEST_F (PresetPage, OpensOnThePresetRootAndSavesThereBeforeAnyClick)
{
    Preset ("b.fxb");
    Folder ("Bank");
    OpenPage();

    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (Listed (0), "d Bank|f b.fxb");
    EXPECT_EQ (onMessageThreadResult ([&] { return page->GetNameField().getText(); }), "Presetname");

    Save ("Presetname");
    EXPECT_TRUE (waitUntil ([&] { return globalData->savePresetRequest.Take(); }, 10000));
    EXPECT_EQ (globalData->presetSavePath.Get(), root.getChildFile ("Presetname.fxb").getFullPathName());
}

TEST_F (PresetPage, SavesOnlyUnderAnAcceptableNameInsideTheRootAndSaysWhyNot)
{
    OpenPage();
    const struct
    {
        const char* typed;
        const char* saved; // null: nothing saved
        const char* notice;
    } cases[] = {
        { "Hall", "Hall.fxb", "" },
        { "Hall.FXB", "Hall.FXB", "" },
        { "a.fxb.old", "a.fxb.old.fxb", "" },
        { "", nullptr, "Please type a name." },
        { "../Hall", nullptr, "Not allowed: / \\ < > : \" | ? *" },
        { "Bank/Hall", nullptr, "Not allowed: / \\ < > : \" | ? *" },
        { "Ha\nll", nullptr, "Not allowed: control characters." },
        { "con", nullptr, "Windows reserves this name." },
        { "LPT9.fxb", nullptr, "Windows reserves this name." },
        { "Nul. .", nullptr, "Windows reserves this name." },
        { "Console", "Console.fxb", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        globalData->savePresetRequest.Clear();
        onMessageThread ([&] {
            page->GetNameField().setText (c.typed);
            page->SaveTypedName();
        });
        EXPECT_EQ (globalData->savePresetRequest.Take(), c.saved != nullptr);
        if (c.saved != nullptr)
        {
            EXPECT_EQ (globalData->presetSavePath.Get(), root.getChildFile (c.saved).getFullPathName());
        }

        // The reason shows just above the field where the name was typed.
        onMessageThread ([&] {
            const auto& notice = page->GetNotice();
            EXPECT_EQ (notice.isVisible(), *c.notice != 0);
            EXPECT_EQ (notice.getText(), c.notice);
            if (notice.isVisible())
            {
                const auto field = page->GetNameField().getBounds();
                EXPECT_EQ (notice.getX(), field.getX());
                EXPECT_LE (notice.getBottom(), field.getY());
                EXPECT_GE (notice.getY(), field.getY() - 2 * field.getHeight());
            }
        });
    }

    // Typing again takes the reason away; nothing else changed meanwhile.
    EXPECT_EQ (NamesIn (root), "");
    onMessageThread ([&] {
        page->GetNameField().insertTextAtCaret ("x");
        EXPECT_FALSE (page->GetNotice().isVisible());
    });
}

TEST_F (PresetPage, ARefusedRenameSaysWhyOverItsColumnUntilTheNextClick)
{
    Folder ("Bank");
    Preset ("Bank/a.fxb", "A");
    Preset ("Bank/b.fxb", "B");
    OpenPage();
    ClickRow (0, "Bank");
    ASSERT_TRUE (WaitForColumn (1, "f a.fxb|f b.fxb"));

    const auto notice = [&] {
        return onMessageThreadResult ([&] { return page->GetNotice().isVisible() ? page->GetNotice().getText() : juce::String(); });
    };
    onMessageThread ([&] { page->GetColumn (1)->RenameEntry (0, "b.fxb"); });
    ASSERT_TRUE (waitUntil ([&] { return notice() == PresetStore::takenNameRefusal; }, 10000));
    onMessageThread ([&] {
        const auto column = page->GetColumn (1)->getBounds();
        EXPECT_TRUE (column.contains (page->GetNotice().getBounds()));
        EXPECT_GT (page->GetNotice().getY(), column.getCentreY()); // at the bottom, clear of the first rows
    });
    EXPECT_EQ (root.getChildFile ("Bank/a.fxb").loadFileAsString(), "A");
    EXPECT_EQ (root.getChildFile ("Bank/b.fxb").loadFileAsString(), "B");

    // A rename that works takes it away, and so does a click elsewhere.
    onMessageThread ([&] { page->GetColumn (1)->RenameEntry (0, "nul"); });
    ASSERT_TRUE (waitUntil ([&] { return notice() == "Windows reserves this name."; }, 10000));
    onMessageThread ([&] { page->GetColumn (1)->RenameEntry (0, "c.fxb"); });
    ASSERT_TRUE (waitUntil ([&] { return notice().isEmpty() && NamesIn (root.getChildFile ("Bank")) == "f b.fxb|f c.fxb"; }, 10000));
    onMessageThread ([&] { page->GetColumn (1)->RenameEntry (0, "COM3"); });
    ASSERT_TRUE (waitUntil ([&] { return notice().isNotEmpty(); }, 10000));
    ClickRow (0, "Bank");
    EXPECT_TRUE (waitUntil ([&] { return notice().isEmpty(); }, 10000));
}

TEST_F (PresetPage, ReturnInTheNameFieldSavesNothing)
{
    OpenPage();
    onMessageThread ([&] {
        page->GetNameField().setText ("Hall");
        page->GetNameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });
    onMessageThread ([] {});
    EXPECT_FALSE (globalData->savePresetRequest.IsSet());
}

TEST_F (PresetPage, FoldersOpenInTheNextColumnAndDeepColumnsSlide)
{
    Preset ("A/B/C/D/E/deep.fxb");
    Preset ("A/B/C/c.fxb");
    Preset ("A/top.fxb");
    OpenPage();

    const struct
    {
        const char* folder;
        const char* listed; // in the column it opens
    } steps[] = { { "A", "d B|f top.fxb" }, { "B", "d C" }, { "C", "d D|f c.fxb" }, { "D", "d E" }, { "E", "f deep.fxb" } };
    for (int level = 0; level < 5; ++level)
    {
        SCOPED_TRACE (level);
        ClickRow (level, steps[level].folder);
        ASSERT_TRUE (WaitForColumn (level + 1, steps[level].listed));
    }

    // The three deepest columns are shown, the deepest on the right.
    const auto xOf = [&] (int level) { return onMessageThreadResult ([&] { return page->GetColumn (level)->getX(); }); };
    for (int level = 0; level <= 2; ++level)
        EXPECT_FALSE (IsShown (level)) << level;
    EXPECT_EQ (xOf (3), 7);
    EXPECT_EQ (xOf (4), 187);
    EXPECT_EQ (xOf (5), 374);

    // A click on a preset loads it and shows its whole name.
    ClickRow (5, "deep.fxb");
    EXPECT_TRUE (waitUntil ([&] { return globalData->loadPresetRequest.Take(); }, 10000));
    EXPECT_EQ (globalData->presetLoadPath.Get(), root.getChildFile ("A/B/C/D/E/deep.fxb").getFullPathName().toStdString());
    EXPECT_EQ (onMessageThreadResult ([&] { return page->GetNameField().getText(); }), "deep.fxb");

    // A click in a shallower column hides the columns behind it; the rest slide back.
    ClickRow (3, "c.fxb");
    EXPECT_TRUE (waitUntil ([&] { return globalData->loadPresetRequest.Take(); }, 10000));
    EXPECT_EQ (globalData->presetLoadPath.Get(), root.getChildFile ("A/B/C/c.fxb").getFullPathName().toStdString());
    EXPECT_TRUE (waitUntil ([&] { return ! IsShown (4) && ! IsShown (5) && IsShown (1); }, 10000));
    EXPECT_EQ (xOf (3), 374);

    // Opening a folder in column 0 replaces column 1 and hides the others.
    ClickRow (1, "top.fxb");
    ASSERT_TRUE (waitUntil ([&] { return IsShown (0); }, 10000));
    ClickRow (0, "A");
    EXPECT_TRUE (waitUntil ([&] { return IsShown (1) && ! IsShown (2) && ! IsShown (3); }, 10000));
    EXPECT_EQ (xOf (0), 7);
}

TEST_F (PresetPage, AfterASaveTheColumnOfTheCurrentFolderIsRebuilt)
{
    Preset ("A/a.fxb");
    Preset ("b.fxb");
    OpenPage();

    // A folder clicked in column 0 is the current folder, shown in column 1.
    ClickRow (0, "A");
    ASSERT_TRUE (WaitForColumn (1, "f a.fxb"));
    Preset ("A/new.fxb");
    globalData->presetWritten.Raise();
    EXPECT_TRUE (WaitForColumn (1, "f a.fxb|f new.fxb"));

    // A left click on the empty area of column 0 makes the root current, and its
    // column is the one rebuilt; column 1 keeps showing A.
    onMessageThread ([&] {
        auto* column = page->GetColumn (0);
        column->backgroundClicked (MouseEventAt (*column, { 80.0f, 140.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), { 80.0f, 140.0f }));
    });
    Preset ("root.fxb");
    globalData->presetWritten.Raise();
    EXPECT_TRUE (WaitForColumn (0, "d A|f b.fxb|f root.fxb"));
    EXPECT_EQ (Listed (1), "f a.fxb|f new.fxb");

    // A folder opened with the keys after a click on a preset: the save goes into
    // that folder, and its column is the one rebuilt.
    ClickRow (0, "b.fxb");
    onMessageThread ([&] { page->GetColumn (0)->GetTable().selectRow (0); }); // "A", as the up key selects it
    ASSERT_TRUE (waitUntil ([&] { return IsShown (1); }, 10000));
    globalData->savePresetRequest.Clear();
    Save ("keys");
    ASSERT_TRUE (waitUntil ([&] { return globalData->savePresetRequest.Take(); }, 10000));
    EXPECT_EQ (globalData->presetSavePath.Get(), root.getChildFile ("A/keys.fxb").getFullPathName());
    Preset ("A/keys.fxb");
    globalData->presetWritten.Raise();
    EXPECT_TRUE (WaitForColumn (1, "f a.fxb|f keys.fxb|f new.fxb"));
    EXPECT_EQ (Listed (0), "d A|f b.fxb|f root.fxb");
}

TEST_F (PresetPage, ANewFolderIsFoundByNameSelectedAndNamedAtOnce)
{
    Fill150 (root);
    OpenPage();
    auto* oldColumn = Column (0);

    onMessageThread ([&] { page->GetColumn (0)->HandleBackgroundMenu (TableDemoComponent::backgroundNewFolder); });
    ASSERT_TRUE (waitUntil ([&] { return Column (0) != oldColumn; }, 10000));

    // "untitled folder" sorts after "Bank 110": row 110.
    const auto editing = [&] {
        return onMessageThreadResult ([&] {
            auto* cell = dynamic_cast<Cell*> (page->GetColumn (0)->GetTable().getCellComponent (2, 110));
            return cell != nullptr && cell->isBeingEdited() ? cell : nullptr;
        });
    };
    ASSERT_TRUE (waitUntil ([&] { return editing() != nullptr; }, 10000));
    EXPECT_EQ (onMessageThreadResult ([&] { return page->GetColumn (0)->GetTable().getSelectedRow(); }), 110);
    EXPECT_EQ (onMessageThreadResult ([&] { return editing()->getText(); }), "untitled folder");

    // The selection made for naming opens nothing.
    onMessageThread ([&] { page->Tick(); });
    EXPECT_EQ (onMessageThreadResult ([&] { return page->GetDeepestShownLevel(); }), 0);

    onMessageThread ([&] {
        auto* editor = editing()->getCurrentTextEditor();
        editor->setText ("Strings", juce::dontSendNotification);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });
    EXPECT_TRUE (waitUntil ([&] { return root.getChildFile ("Strings").isDirectory(); }, 10000));
    EXPECT_FALSE (root.getChildFile ("untitled folder").exists());
    EXPECT_TRUE (waitUntil ([&] { return Listed (0).contains ("d Strings|f Preset 1.fxb"); }, 10000));
    // The rebuilt column is still scrolled to the renamed folder.
    EXPECT_TRUE (onMessageThreadResult ([&] { return page->GetColumn (0)->GetTable().getCellComponent (2, 110) != nullptr; }));
}

TEST_F (PresetPage, CopyAndPasteThroughTheMenusOpensTheTargetFolder)
{
    Preset ("a.fxb", "A");
    Folder ("Bank");
    OpenPage();

    const auto rightClick = [this] (const char* name) {
        return [this, name] { ClickRow (0, name, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)); };
    };
    ASSERT_TRUE (PopupMenuTest::OpenAndChoose (*page, rightClick ("a.fxb"), "Copy").has_value());
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return page->GetStore().clipboardFull; }); }, 10000));

    ASSERT_TRUE (PopupMenuTest::OpenAndChoose (*page, rightClick ("Bank"), "Paste").has_value());
    EXPECT_TRUE (WaitForColumn (1, "f a.fxb"));
    EXPECT_EQ (root.getChildFile ("Bank/a.fxb").loadFileAsString(), "A");
}

TEST_F (PresetPage, AColumnReplacedOrClosedWithTheFocusInItGoesCleanly)
{
    // Each action starts from the first file's name cell, which has the keyboard focus as
    // after a click on it, with more cells below it: while the framework takes a column apart,
    // the focus passes on from cell to cell, and the parents of the focused cell are asked for
    // their state when they are half destroyed.
    using Act = std::function<void (PresetMain&, TableDemoComponent&, Cell&)>;
    const Act remove = [] (PresetMain&, TableDemoComponent&, Cell& cell) { cell.HandlePresetMenu (TableDemoComponent::presetDelete); };
    // The name typed is committed as a click on the next name commits it: that name takes the focus.
    const Act rename = [] (PresetMain&, TableDemoComponent& column, Cell& cell) {
        cell.StartEditing();
        cell.getCurrentTextEditor()->setText ("x", juce::dontSendNotification);
        column.GetTable().getCellComponent (2, cell.GetRow() + 1)->grabKeyboardFocus();
    };
    const auto fromBackground = [] (int item, const char* clipboard) -> Act {
        return [item, clipboard] (PresetMain& page, TableDemoComponent& column, Cell&) {
            page.GetStore().SetClipboard (page.GetStore().GetRoot().getChildFile (clipboard));
            column.HandleBackgroundMenu (item);
        };
    };
    const struct
    {
        const char* what;
        int level;
        Act act;
        const char* listed; // by the rebuilt column and on disk
    } cases[] = {
        { "delete in the first column", 0, remove, "d Bank|f b.fxb|f c.fxb" },
        { "delete in a sub-folder", 1, remove, "f e.fxb|f f.fxb" },
        { "rename in the first column", 0, rename, "d Bank|f b.fxb|f c.fxb|f x" },
        { "rename in a sub-folder", 1, rename, "f e.fxb|f f.fxb|f x" },
        { "paste in the first column", 0, fromBackground (TableDemoComponent::backgroundPaste, "Bank/d.fxb"), "d Bank|f a.fxb|f b.fxb|f c.fxb|f d.fxb" },
        { "paste in a sub-folder", 1, fromBackground (TableDemoComponent::backgroundPaste, "a.fxb"), "f a.fxb|f d.fxb|f e.fxb|f f.fxb" },
        { "new folder in the first column", 0, fromBackground (TableDemoComponent::backgroundNewFolder, "a.fxb"), "d Bank|d untitled folder|f a.fxb|f b.fxb|f c.fxb" },
        { "new folder in a sub-folder", 1, fromBackground (TableDemoComponent::backgroundNewFolder, "a.fxb"), "d untitled folder|f d.fxb|f e.fxb|f f.fxb" },
    };

    const auto fillAndOpen = [this] (int level) {
        onMessageThread ([this] { page.reset(); });
        root.deleteRecursively();
        for (const auto* name : { "a.fxb", "b.fxb", "c.fxb", "Bank/d.fxb", "Bank/e.fxb", "Bank/f.fxb" })
            Preset (name);
        OpenPage();
        if (level == 1)
            ClickRow (0, "Bank");
        return WaitForColumn (level, level == 0 ? "d Bank|f a.fxb|f b.fxb|f c.fxb" : "f d.fxb|f e.fxb|f f.fxb");
    };
    const auto focusFirstFile = [this] (int level) -> Cell* {
        if (! PopupMenuTest::FocusWindow (*page))
            return nullptr;
        return onMessageThreadResult ([&] {
            auto* cell = dynamic_cast<Cell*> (page->GetColumn (level)->GetTable().getCellComponent (2, level == 0 ? 1 : 0));
            if (cell != nullptr)
                cell->grabKeyboardFocus();
            return cell != nullptr && cell->hasKeyboardFocus (false) ? cell : nullptr;
        });
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (fillAndOpen (c.level));
        auto* cell = focusFirstFile (c.level);
        ASSERT_NE (cell, nullptr);
        onMessageThread ([&] {
            auto* column = page->GetColumn (c.level);
            c.act (*page, *column, *cell);
            // The action only asked: the page replaces the column at its own tick.
            EXPECT_EQ (page->GetColumn (c.level), column);
        });
        EXPECT_TRUE (WaitForColumn (c.level, c.listed)) << Listed (c.level);
        EXPECT_EQ (NamesIn (c.level == 0 ? root : root.getChildFile ("Bank")), c.listed);
    }

    // The page goes, as with its editor, while the preset clicked last has the focus.
    ASSERT_TRUE (fillAndOpen (0));
    ASSERT_NE (focusFirstFile (0), nullptr);
    onMessageThread ([&] { page.reset(); });
    EXPECT_EQ (NamesIn (root), "d Bank|f a.fxb|f b.fxb|f c.fxb");
}

//==============================================================================
/** The page on a real processor: its timer writes and reads the files. */
class PresetPageOnProcessor : public ProcessorFixture
{
protected:
    PopupMenuTest::DisplayTurn displayTurn;

    void TearDown() override
    {
        onMessageThread ([this] { page.reset(); });
        ProcessorFixture::TearDown();
    }

    std::unique_ptr<PresetMain> page;
};

TEST_F (PresetPageOnProcessor, SavesLoadsAndAsksBeforeReplacing)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents");
    onMessageThread ([&] {
        page = std::make_unique<PresetMain> (processor->GetProfile(), Data(), documents);
        page->setBounds (0, 0, 900, 160);
        page->setVisible (true); // as the editor shows it: a hidden page acts on nothing
        for (int i = 0; i < 6; ++i)
            processor->SetKnobSlider (i, 0.25, juce::dontSendNotification);
        page->GetNameField().setText ("Hall");
        page->SaveTypedName();
    });

    const auto root = documents.getChildFile ("Brenkow Tonwerkstatt/Presets/Klangwolkendecke");
    const auto file = root.getChildFile ("Hall.fxb");
    ASSERT_TRUE (waitUntil ([&] { return file.existsAsFile(); }, 10000));
    EXPECT_TRUE (file.loadFileAsString().contains ("<Knob0>0.25</Knob0>"));
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return page->GetColumn (0)->GetEntries().size() == 1; }); }, 10000));

    // Saving again under the same name asks; "Cancel" keeps the file.
    onMessageThread ([&] {
        processor->SetKnobSlider (0, 0.75, juce::dontSendNotification);
        page->SaveTypedName();
    });
    ASSERT_TRUE (PopupMenuTest::AnswerAlertBox ("Preset already exists", "Cancel"));
    EXPECT_TRUE (file.loadFileAsString().contains ("<Knob0>0.25</Knob0>"));

    // A click on the preset loads it.
    onMessageThread ([&] {
        auto& table = page->GetColumn (0)->GetTable();
        Click (*table.getCellComponent (2, 0), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    });
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return processor->GetKnob (0)->getValue() == 0.25; }); }, 10000));
}

TEST_F (PresetPageOnProcessor, IsTheEditorsPresetPageAtTheEditorsSize)
{
    Data().guiSize = 0.5f;
    std::unique_ptr<KlangwolkendeckeEditor> editor;
    onMessageThread ([&] {
        editor.reset (dynamic_cast<KlangwolkendeckeEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    });

    // Which page shows is the editor's business; the page is laid out whether shown or not.
    onMessageThread ([&] {
        auto* presetPage = dynamic_cast<PresetMain*> (&editor->GetPresetPage());
        ASSERT_NE (presetPage, nullptr);
        ASSERT_NE (presetPage->GetColumn (0), nullptr);
        EXPECT_EQ (presetPage->GetColumn (0)->GetFolder(), UserFolders::Documents().getChildFile ("Brenkow Tonwerkstatt/Presets/Klangwolkendecke"));
        EXPECT_EQ (presetPage->GetColumn (0)->getBounds(), juce::Rectangle<int> (10, 7, 225, 202)); // base 7, 5, 150, 135 at size 0.5

        processor->editorBeingDeleted (editor.get());
        editor.reset();
    });
}
