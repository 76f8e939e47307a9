#pragma once

#include "Core/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MessageBoxes;

/**
    One column of the preset browser: a two-column table that lists one folder's
    entries, sub-folders first, then files, with a folder icon in front of each
    sub-folder and the name in an editable name cell. Clicks and finished file
    operations go into the PresetStore; the preset page builds, replaces and
    hides columns from it. Right-click menus rename, reveal, copy, paste, delete
    and create folders; a menu's choice, and the edit of a name the page asks
    for, is carried out by the column's Tick, which the page runs while it is
    shown.

    The column's entries never change: a folder whose contents changed is
    rescanned by the page, which replaces the column.

    Message thread only.
*/
class TableDemoComponent : public juce::Component,
                           public juce::TableListBoxModel
{
public:
    /** Item ids of the three menus. */
    enum BackgroundMenuItem
    {
        backgroundRename = 1,
        backgroundOpen = 2,
        backgroundPaste = 4,
        backgroundNewFolder = 5
    };
    enum FolderMenuItem
    {
        folderRename = 1,
        folderOpen = 2,
        folderPaste = 4
    };
    enum PresetMenuItem
    {
        presetRename = 1,
        presetOpen = 2,
        presetCopy = 3,
        presetDelete = 4
    };

    /** The two ways a paste is started, with their own question texts. */
    enum class PasteVariant
    {
        background,
        folderCell
    };

    static constexpr const char* newFolderBaseName = "untitled folder";

    TableDemoComponent (juce::File folderToShow,
                        PresetList entriesToShow,
                        juce::String titleOfFolder,
                        int levelOfColumn,
                        float scaleAtCreation,
                        PresetStore& storeToUse,
                        MessageBoxes& boxesToUse);
    ~TableDemoComponent() override;

    //==============================================================================
    /** The name cell: shows the entry of the row the table points it at, and
        acts on that entry (a cell the table reuses for another row acts on the
        new row). */
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        EditableTextCustomComponent (TableDemoComponent& ownerColumn, PresetStore& storeToUse, int levelOfColumn);

        /** Points the cell at a row of its column. */
        void ShowRow (int newRow, int newColumnId);
        int GetRow() const noexcept { return row; }

        /** Carry out a choice of the folder menu and of the preset menu; other ids do nothing. */
        void HandleFolderMenu (int itemId);
        void HandlePresetMenu (int itemId);

        /** Run by its column's Tick: an edit request for its row, then menu results. */
        void Tick();

        /** Starts editing the name; Return or a loss of focus (a click elsewhere)
            commits it, Escape discards it. */
        void StartEditing();

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent&) override {}
        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

    private:
        void textWasEdited() override;

        /** The entry of the row shown now; null when the row is outside the list. */
        const PresetEntry* Shown() const;
        void ShowMenu();

        TableDemoComponent& owner;
        PresetStore& store;
        const int level;
        int row = -1;
        int columnId = 0;

        // A menu's choice, stored by its callback and carried out by the tick.
        int folderMenuResult = 0;
        bool folderMenuPending = false;
        int fileMenuResult = 0;
        bool fileMenuPending = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    //==============================================================================
    /** Renames the row's entry on disk to newName (never onto an existing entry,
        never outside the preset root, never a refused name), tells the page why
        a rename was refused or failed, then has the page rebuild this column,
        which shows the names as they are on disk. */
    void RenameEntry (int row, const juce::String& newName);

    /** Deletes the row's preset file (regular files only) and has the page rebuild
        this column. */
    void DeleteEntry (int row);

    /** Copies the clipboard file into folder, asking first when a file of its name
        exists there; refreshLevel is the level passed to PresetStore::SelectFolder
        afterwards. A copy onto the clipboard file itself, a clipboard file that is
        gone and a folder of that name copy nothing. */
    void PasteFile (const juce::File& folder, int refreshLevel, PasteVariant variant);

    /** Creates "untitled folder" (or "untitled folder N", the first free N) in
        folder and announces it, so that the page selects it and starts editing
        its name. Creating nothing announces nothing. */
    void CreateNewFolder (const juce::File& folder, int levelOfFolder);

    /** Carries out a choice of the background menu; other ids do nothing. */
    void HandleBackgroundMenu (int itemId);

    /** Run by the page's timer: a background-menu result, then the Tick of each name
        cell on screen. */
    void Tick();

    const PresetList& GetEntries() const noexcept { return entries; }
    const juce::File& GetFolder() const noexcept { return folderPath; }
    int GetLevel() const noexcept { return level; }
    juce::TableListBox& GetTable() noexcept { return table; }

    /** Reveals an entry in the system's file manager; tests replace it. */
    std::function<void (const juce::File&)> revealToUser = [] (const juce::File& file) { file.revealToUser(); };

    //==============================================================================
    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected, juce::Component* existingComponentToUpdate) override;
    void backgroundClicked (const juce::MouseEvent& event) override;
    void sortOrderChanged (int, bool) override {}
    int getColumnAutoSizeWidth (int) override { return 1; }
    void selectedRowsChanged (int lastRowSelected) override;

private:
    const PresetEntry* EntryAt (int row) const;
    void RebuildThisColumn();
    void CopyClipboardTo (const juce::File& target, const juce::File& folder, int refreshLevel);

    juce::TableListBox table;
    int menuResult = 0;
    bool menuPending = false;
    const juce::File folderPath;
    const PresetList entries;
    const juce::String folderName;
    const float scale;
    const juce::Font font { 14.0f, juce::Font::plain };
    const juce::Image folderIcon;
    const int level;
    PresetStore& store;
    MessageBoxes& boxes; // where its paste question opens

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableDemoComponent)
};
