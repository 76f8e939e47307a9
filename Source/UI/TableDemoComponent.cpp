#include "TableDemoComponent.h"

#include "InWindowMenu.h"
#include "MessageBoxes.h"
#include "Platform/FileSystem.h"

#include <BinaryData.h>

namespace
{
constexpr int iconColumnId = 1;
constexpr int nameColumnId = 2;

const juce::Colour selectedRowColour (0xFFADD8E6);
const juce::Colour outlineColour (0xFF808080);

juce::Image FolderIcon()
{
    // The cache decodes the picture once per process.
    return juce::ImageCache::getFromMemory (BinaryData::foldericon_png, BinaryData::foldericon_pngSize);
}
} // namespace

TableDemoComponent::TableDemoComponent (juce::File folderToShow,
                                        PresetList entriesToShow,
                                        juce::String titleOfFolder,
                                        int levelOfColumn,
                                        float scaleAtCreation,
                                        PresetStore& storeToUse,
                                        MessageBoxes& boxesToUse)
    : folderPath (std::move (folderToShow)),
      entries (std::move (entriesToShow)),
      folderName (std::move (titleOfFolder)),
      scale (scaleAtCreation),
      folderIcon (FolderIcon()),
      level (levelOfColumn),
      store (storeToUse),
      boxes (boxesToUse)
{
    // The columns behind a new one are hidden.
    store.KeepColumnsUpTo (level);

    table.setModel (this);
    addAndMakeVisible (table);

    auto& header = table.getHeader();
    const auto addColumn = [&] (const juce::String& title, int columnId, float baseWidth) {
        const auto width = (int) (baseWidth * (1.0f + scale));
        header.addColumn (title, columnId, width, width, width);
    };
    addColumn ("Dir", iconColumnId, 15.0f);
    addColumn (folderName, nameColumnId, 125.0f);
    header.setPopupMenuActive (false);

    table.setColour (juce::ListBox::outlineColourId, outlineColour);
    table.setOutlineThickness (1);
    table.setAutoSizeMenuOptionShown (false);
}

TableDemoComponent::~TableDemoComponent()
{
    // The page replaces a column while the person is still in it, and closing the editor takes
    // every column: the name cell last clicked has the keyboard focus. While the framework takes
    // the table apart, the focus passes on from cell to cell, and each cell that goes asks the
    // parents of the focused one whether they hold it: those are the table's rows, half destroyed
    // by then ("pure virtual method called"; the host is gone). So the focus leaves while the
    // table is whole. A name being typed is not committed by that: its editor hears of the loss
    // in a message, after the cell has gone.
    giveAwayKeyboardFocus();

    // A row may hold the focus of assistive tools without the keyboard focus.
    if (auto* handler = table.getAccessibilityHandler())
        handler->giveAwayFocus();
}

//==============================================================================
const PresetEntry* TableDemoComponent::EntryAt (int row) const
{
    return juce::isPositiveAndBelow (row, (int) entries.size()) ? &entries[(size_t) row] : nullptr;
}

void TableDemoComponent::RebuildThisColumn()
{
    store.SelectFolder (folderPath, level - 1);
}

void TableDemoComponent::RenameEntry (int row, const juce::String& newName)
{
    if (const auto* entry = EntryAt (row))
    {
        auto target = store.RenameTarget (entry->path, newName);
        if (target.file.has_value())
        {
            const auto result = FileSystem::RenameNoReplace (entry->path, *target.file);
            if (result == FileSystem::Result::exists)
                target.refusal = PresetStore::takenNameRefusal;
            else if (result != FileSystem::Result::done)
                target.refusal = "Renaming failed.";
        }
        store.ReportRename (target.refusal, level);
    }

    // Also after a refused or failed rename: the column then shows the old name again.
    RebuildThisColumn();
}

void TableDemoComponent::DeleteEntry (int row)
{
    const auto* entry = EntryAt (row);
    if (entry == nullptr || entry->isFolder || ! store.IsInsideRoot (entry->path))
        return;

    FileSystem::DeleteRegularFile (entry->path);
    RebuildThisColumn();
}

void TableDemoComponent::PasteFile (const juce::File& folder, int refreshLevel, PasteVariant variant)
{
    if (! store.clipboardFull)
        return;

    const auto source = store.clipboardPath;
    const auto target = folder.getChildFile (source.getFileName());
    if (! source.existsAsFile() || target.isDirectory() || ! store.IsInsideRoot (target))
        return;

    if (! target.exists())
    {
        CopyClipboardTo (target, folder, refreshLevel);
        return;
    }

    const bool fromBackground = variant == PasteVariant::background;
    juce::Component::SafePointer<TableDemoComponent> safeThis (this);
    boxes.ShowOkCancel (juce::MessageBoxIconType::NoIcon,
                        "Preset already exists",
                        fromBackground ? "This Preset already exists. Do you want to replace it?"
                                       : "This preset already exists. Do you want to replace it?",
                        fromBackground ? "OK" : "Ok",
                        "Cancel",
                        [safeThis, source, target, folder, refreshLevel] (int result) {
                            // The clipboard may have changed while the question was open:
                            // the answer is about the file it asked for.
                            if (result == 1 && safeThis != nullptr && safeThis->store.clipboardPath == source)
                                safeThis->CopyClipboardTo (target, folder, refreshLevel);
                        });
}

void TableDemoComponent::CopyClipboardTo (const juce::File& target, const juce::File& folder, int refreshLevel)
{
    // A copy onto the clipboard file itself or from a file that is gone is refused
    // by the file layer and leaves every file as it was.
    if (FileSystem::CopyFileReplacing (store.clipboardPath, target) == FileSystem::Result::done)
        store.SelectFolder (folder, refreshLevel);
}

void TableDemoComponent::CreateNewFolder (const juce::File& folder, int levelOfFolder)
{
    auto name = juce::String (newFolderBaseName);
    for (int n = 1;; ++n)
    {
        const auto candidate = folder.getChildFile (name);
        if (! store.IsInsideRoot (candidate))
            return;

        const auto result = FileSystem::CreateFolder (candidate);
        if (result == FileSystem::Result::done)
            break;
        if (result != FileSystem::Result::exists)
            return;
        name = juce::String (newFolderBaseName) + " " + juce::String (n);
    }
    store.AnnounceNewFolder (name, folder, levelOfFolder - 1);
}

void TableDemoComponent::HandleBackgroundMenu (int itemId)
{
    switch (itemId)
    {
        case backgroundOpen:
            revealToUser (store.currentFolder);
            break;
        case backgroundPaste:
            PasteFile (folderPath, level - 1, PasteVariant::background);
            break;
        case backgroundNewFolder:
            CreateNewFolder (folderPath, level);
            break;
        default:
            break;
    }
}

void TableDemoComponent::Tick()
{
    if (std::exchange (menuPending, false))
        HandleBackgroundMenu (menuResult);

    // Cells exist only for the rows on screen: the whole ones and one partly shown at each end.
    const auto first = table.getViewport()->getViewPositionY() / std::max (1, table.getRowHeight());
    const auto end = std::min (getNumRows(), first + table.getNumRowsOnScreen() + 2);
    for (int row = first; row < end; ++row)
        if (auto* cell = dynamic_cast<EditableTextCustomComponent*> (table.getCellComponent (nameColumnId, row)))
            cell->Tick();
}

//==============================================================================
void TableDemoComponent::resized()
{
    table.setBounds (getLocalBounds().reduced (8));
}

int TableDemoComponent::getNumRows()
{
    return (int) entries.size();
}

void TableDemoComponent::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    const auto background = getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
    if (rowIsSelected)
        g.fillAll (selectedRowColour);
    else if (rowNumber % 2 != 0)
        g.fillAll (background.interpolatedWith (getLookAndFeel().findColour (juce::ListBox::textColourId), 0.03f));
}

void TableDemoComponent::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    const auto* entry = EntryAt (rowNumber);
    if (entry == nullptr)
        return;

    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (font);

    if (columnId == iconColumnId && entry->isFolder)
        g.drawImage (folderIcon, { 4.0f * (1.0f + scale), 2.0f + scale, 15.0f, 15.0f }, juce::RectanglePlacement::stretchToFit);
    else if (columnId == nameColumnId)
    {
        const auto x = (int) (10.0f + 2.0f * scale);
        g.drawText (entry->name, x, 0, width - 4 - x, height, juce::Justification::centredLeft, true);
    }

    g.setColour (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* TableDemoComponent::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existingComponentToUpdate)
{
    if (columnId != nameColumnId)
    {
        delete existingComponentToUpdate;
        return nullptr;
    }

    auto* cell = dynamic_cast<EditableTextCustomComponent*> (existingComponentToUpdate);
    if (cell == nullptr)
    {
        delete existingComponentToUpdate;
        cell = new EditableTextCustomComponent (*this, store, level);
    }
    cell->ShowRow (rowNumber, columnId);
    return cell;
}

void TableDemoComponent::backgroundClicked (const juce::MouseEvent& event)
{
    // Every click records its column, so the refresh after a save rebuilds the
    // column that shows the current folder.
    store.currentFolder = folderPath;
    store.currentFolderColumn = level;

    if (event.mods.getRawFlags() != juce::ModifierKeys::rightButtonModifier)
        return;

    juce::PopupMenu menu;
    menu.addItem (backgroundRename, "Rename", false);
    menu.addItem (backgroundOpen, "Open in file system");
    menu.addItem (backgroundPaste, "Paste", store.clipboardFull);
    menu.addItem (backgroundNewFolder, "New folder");

    juce::Component::SafePointer<TableDemoComponent> safeThis (this);
    menu.showMenuAsync (InWindowMenuOptions (*this), [safeThis] (int result) {
        if (safeThis == nullptr)
            return;
        safeThis->menuResult = result;
        safeThis->menuPending = true;
    });
}

void TableDemoComponent::selectedRowsChanged (int lastRowSelected)
{
    const auto* entry = EntryAt (lastRowSelected);
    if (entry == nullptr)
        return;

    if (entry->isFolder)
        store.SelectFolder (entry->path, level);
    else
        store.SelectFile (entry->path);
}

//==============================================================================
TableDemoComponent::EditableTextCustomComponent::EditableTextCustomComponent (TableDemoComponent& ownerColumn, PresetStore& storeToUse, int levelOfColumn)
    : owner (ownerColumn),
      store (storeToUse),
      level (levelOfColumn)
{
    // A single click never edits: mouseUp, where the label would start, does nothing.
    setEditable (true, true, false);
}

const PresetEntry* TableDemoComponent::EditableTextCustomComponent::Shown() const
{
    return owner.EntryAt (row);
}

void TableDemoComponent::EditableTextCustomComponent::ShowRow (int newRow, int newColumnId)
{
    const bool sameRow = newRow == row;
    if (! sameRow)
    {
        // A reused cell forgets what it was doing for its old row.
        hideEditor (true);
        folderMenuPending = false;
        fileMenuPending = false;
    }
    row = newRow;
    columnId = newColumnId;

    // The table refreshes every row on screen whenever its content, its selection or
    // its columns change; setText would end the edit of the row this cell still shows.
    if (sameRow && isBeingEdited())
        return;

    const auto* entry = Shown();
    setText (entry != nullptr ? entry->name : juce::String(), juce::dontSendNotification);
}

void TableDemoComponent::EditableTextCustomComponent::StartEditing()
{
    showEditor();

    // The label edits as a modal component. A host that closes the plug-in's window
    // while anything of the plug-in is modal does not get it deleted then: the VST2
    // client leaves that to a message loop the host no longer runs, and the window
    // is later freed from the host's thread while the plug-in's own message thread
    // repaints it. Without the modal state a click elsewhere takes the focus, which
    // commits the name as Return does.
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void TableDemoComponent::EditableTextCustomComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isEnabled() && ! event.mods.isPopupMenu())
        StartEditing();
}

void TableDemoComponent::EditableTextCustomComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto* entry = Shown();
    if (entry == nullptr)
        return;

    owner.table.selectRowsBasedOnModifierKeys (row, event.mods, false);

    if (level < store.deepestKeptColumn)
        store.KeepColumnsUpTo (level);

    if (entry->isFolder)
    {
        store.currentFolder = entry->path;
        store.currentFolderColumn = level + 1;
    }
    else
    {
        store.currentFolder = entry->path.getParentDirectory();
        store.currentFolderColumn = level;
    }

    if (event.mods.isRightButtonDown())
        ShowMenu();
    else if (entry->isFolder)
        store.SelectFolder (entry->path, level);
    else
        store.SelectFile (entry->path);
}

void TableDemoComponent::EditableTextCustomComponent::ShowMenu()
{
    const bool isFolder = Shown()->isFolder;
    juce::PopupMenu menu;
    menu.addItem (folderRename, "Rename"); // the same ids in both cell menus
    menu.addItem (folderOpen, "Open in file system");
    if (isFolder)
        menu.addItem (folderPaste, "Paste", store.clipboardFull);
    else
    {
        menu.addItem (presetCopy, "Copy");
        menu.addItem (presetDelete, "Delete");
    }

    // The choice counts only while the cell still shows the row the menu was opened for.
    juce::Component::SafePointer<EditableTextCustomComponent> safeThis (this);
    menu.showMenuAsync (InWindowMenuOptions (*this), [safeThis, isFolder, menuRow = row] (int result) {
        if (safeThis == nullptr || safeThis->row != menuRow)
            return;
        if (isFolder)
        {
            safeThis->folderMenuResult = result;
            safeThis->folderMenuPending = true;
        }
        else
        {
            safeThis->fileMenuResult = result;
            safeThis->fileMenuPending = true;
        }
    });
}

void TableDemoComponent::EditableTextCustomComponent::HandleFolderMenu (int itemId)
{
    const auto* entry = Shown();
    if (entry == nullptr || ! entry->isFolder)
        return;

    switch (itemId)
    {
        case folderRename:
            StartEditing();
            break;
        case folderOpen:
            owner.revealToUser (entry->path);
            break;
        case folderPaste:
            owner.PasteFile (entry->path, level, PasteVariant::folderCell);
            break;
        default:
            break;
    }
}

void TableDemoComponent::EditableTextCustomComponent::HandlePresetMenu (int itemId)
{
    const auto* entry = Shown();
    if (entry == nullptr || entry->isFolder)
        return;

    switch (itemId)
    {
        case presetRename:
            StartEditing();
            break;
        case presetOpen:
            owner.revealToUser (entry->path);
            break;
        case presetCopy:
            store.SetClipboard (entry->path);
            break;
        case presetDelete:
            owner.DeleteEntry (row);
            break;
        default:
            break;
    }
}

void TableDemoComponent::EditableTextCustomComponent::Tick()
{
    if (store.TakeEditRequest (level, row))
        StartEditing();
    if (std::exchange (folderMenuPending, false))
        HandleFolderMenu (folderMenuResult);
    if (std::exchange (fileMenuPending, false))
        HandlePresetMenu (fileMenuResult);
}

void TableDemoComponent::EditableTextCustomComponent::paint (juce::Graphics& g)
{
    if (dynamic_cast<juce::LookAndFeel_V4*> (&getLookAndFeel()) == nullptr)
        setColour (juce::Label::textColourId, juce::Colours::black);
    juce::Label::paint (g);
}

void TableDemoComponent::EditableTextCustomComponent::textWasEdited()
{
    const auto* entry = Shown();
    if (entry != nullptr && getText() != entry->name)
        owner.RenameEntry (row, getText());
}
