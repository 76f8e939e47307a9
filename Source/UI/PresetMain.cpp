/*
 * The preset page shows one column per folder level, builds a list for each level by scanning a
 * folder, and keeps a PresetStore that the columns share. A level's list must be scanned with
 * findPresetObjects before BuildColumn makes its column, because BuildColumn ignores levels that
 * have no list. Columns only set flags and fields in the store. The 10 ms Tick reads and clears
 * each flag once, then turns it into rescans, new columns, load requests or notices. Saves go to
 * GlobalData as requests, and the page rescans the current folder when presetWritten is raised.
 */
#include "PresetMain.h"

#include "Platform/FileSystem.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
// Used both to fill the page and as the notice's background, so the notice hides whatever text
// lies under it.
const juce::Colour pageColour (0xFF07305C);
} // namespace

PresetMain::PresetMain (const ProductProfile& profileToUse, GlobalData& globalDataToUse, juce::File documents)
    : profile (profileToUse),
      globalData (globalDataToUse),
      scale (globalDataToUse.guiSize)
{
    nameField.setMultiLine (false, false);
    nameField.setReturnKeyStartsNewLine (false);
    nameField.setReadOnly (false);
    nameField.setScrollbarsShown (false);
    nameField.setCaretVisible (true);
    nameField.setPopupMenuEnabled (false);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
    nameField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    nameField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF000000));
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    nameField.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00FFFFFF));
    nameField.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFFFFFFF));
    nameField.setText (juce::translate ("Presetname"));
    addAndMakeVisible (nameField);

    // The reason goes once the person changes the refused name (the field tells of a
    // change later, after a save that follows at once).
    nameField.onTextChange = [this] {
        // Only a notice that belongs to the name field is cleared. Text equal to refusedName keeps
        // it, so a change report that arrives after a refused save does not hide the reason.
        if (noticeLevel == nameFieldLevel && nameField.getText() != refusedName)
            ShowNotice ({}, nameFieldLevel);
    };

    notice.setColour (juce::Label::textColourId, juce::Colours::white);
    notice.setColour (juce::Label::backgroundColourId, pageColour);
    notice.setJustificationType (juce::Justification::centredLeft);
    notice.setMinimumHorizontalScale (0.7f);
    notice.setInterceptsMouseClicks (false, false);
    // Added hidden; ShowNotice makes it visible only when there is text.
    addChildComponent (notice);

    saveButton.setButtonText (juce::translate ("Save"));
    saveButton.addListener (this);
    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xB3B2B2B2));
    addAndMakeVisible (saveButton);

    // The store must exist before findPresetObjects, which writes the store's current folder. A
    // parentLevel of -1 puts the root in level 0.
    const auto root = PresetStore::MakePresetRoot (documents, juce::String (profile.productName));
    store = std::make_unique<PresetStore> (root);
    findPresetObjects (root, -1);
    BuildColumn (0, root);
}

PresetMain::~PresetMain()
{
    // Stopped first, so no tick can run while the columns are being destroyed.
    stopTimer();
    saveButton.removeListener (this);
    columns.clear(); // they borrow the store
}

void PresetMain::visibilityChanged()
{
    // Started and stopped with visibility, so a page that opens hidden never ticks until it is
    // shown.
    if (isVisible())
        startTimer (tickMs);
    else
        stopTimer();
}

void PresetMain::SetScale (float newScale)
{
    // Every bound is derived from scale, so the layout is redone at once.
    scale = newScale;
    resized();
}

//==============================================================================
void PresetMain::findPresetObjects (const juce::File& folder, int parentLevel)
{
    // The folder scanned last is the current one, shown in the column of this level,
    // also when a selection made with the keys opened it.
    const auto level = std::max (0, parentLevel + 1);
    // Negative parent levels clamp to 0: -1 gives 0, 2 gives 3.
    store->currentFolder = folder;
    store->currentFolderColumn = level;

    // Both vectors grow together and never shrink, so the lists of deeper levels from earlier
    // scans stay in place.
    if ((int) levelEntries.size() <= level)
    {
        levelEntries.resize ((size_t) level + 1);
        levelFolderName.resize ((size_t) level + 1);
    }
    levelFolderName[(size_t) level] = folder.getFileName();

    PresetList entries;
    // Entries keep the order ListFolder returns; each path is the scanned folder plus the entry's
    // name.
    for (auto& entry : FileSystem::ListFolder (folder))
        entries.push_back ({ entry.name, folder.getChildFile (entry.name), entry.isFolder });
    levelEntries[(size_t) level] = std::move (entries);
}

void PresetMain::BuildColumn (int level, const juce::File& folder)
{
    // A level with no scanned list is ignored, so nothing is built.
    if (! juce::isPositiveAndBelow (level, (int) levelEntries.size()))
        return;
    if ((int) columns.size() <= level)
        columns.resize ((size_t) level + 1);

    // A column rebuilt for the folder it showed keeps its scroll position.
    auto& slot = columns[(size_t) level];
    const bool sameFolder = slot != nullptr && slot->GetFolder() == folder;
    // Read before the assignment below destroys the old column.
    const auto scrolled = sameFolder ? slot->GetTable().getVerticalPosition() : 0.0;

    // Deeper columns are not destroyed, but deepestShown = level hides them in LayOutColumns.
    slot = std::make_unique<TableDemoComponent> (folder, levelEntries[(size_t) level], levelFolderName[(size_t) level], level, scale, *store, *globalData.messageBoxes);
    addChildComponent (*slot);
    deepestShown = level;
    LayOutColumns();
    // Restored only after LayOutColumns has given the new table its size.
    if (sameFolder)
        slot->GetTable().setVerticalPosition (scrolled);
}

TableDemoComponent* PresetMain::GetColumn (int level) const noexcept
{
    // Gives null for a level out of range or a slot that was never built.
    return juce::isPositiveAndBelow (level, (int) columns.size()) ? columns[(size_t) level].get() : nullptr;
}

void PresetMain::SaveTypedName()
{
    // Recorded before ShowNotice, so the text-change check can compare against this name.
    refusedName = nameField.getText();
    const auto target = store->SaveTarget (refusedName);
    // An empty refusal hides any earlier notice.
    ShowNotice (target.refusal, nameFieldLevel);
    // Only a request: the processor writes the file later and raises presetWritten, which Tick
    // answers by rescanning.
    if (target.file.has_value())
        globalData.RequestPresetSave (target.file->getFullPathName());
}

void PresetMain::ShowNotice (const juce::String& text, int level)
{
    notice.setText (juce::translate (text), juce::dontSendNotification);
    noticeLevel = level;
    // Placed before it is shown, so it never appears at an old position.
    PlaceNotice();
    notice.setVisible (text.isNotEmpty());
    if (notice.isVisible())
        notice.toFront (false);
}

void PresetMain::PlaceNotice()
{
    // At scale 0.5 the font is 12 × 1.5 = 18.
    notice.setFont (juce::Font (12.0f * (1.0f + scale)));
    if (noticeLevel == nameFieldLevel)
    {
        // Sits 17 scaled units above the name field, with the same width.
        notice.setBounds (nameField.getBounds().translated (0, -Scaled (17.0f)));
        return;
    }

    // Over the bottom of the column's list, where the name was typed.
    if (const auto* column = GetColumn (noticeLevel); column != nullptr && column->isVisible())
    {
        const auto area = column->getBounds().reduced (Scaled (8.0f));
        // A strip 16 units tall along the bottom of the column, inset by 8.
        notice.setBounds (area.withTop (area.getBottom() - Scaled (16.0f)));
    }
}

//==============================================================================
void PresetMain::Tick()
{
    // First, as what they carry out only reports to the store, which may then replace them.
    for (size_t i = 0; i < columns.size(); ++i)
        if (auto* column = columns[i].get())
            column->Tick();

    // std::exchange reads and clears each flag in one step, so every report is acted on once.
    if (std::exchange (store->trimColumnsRequest, false))
    {
        deepestShown = store->deepestKeptColumn;
        LayOutColumns();
    }

    if (std::exchange (store->selectionChanged, false))
    {
        // A reason stays until the person does something else.
        ShowNotice ({}, noticeLevel);
        OpenSelection();
    }

    // After the rebuilt column is in place, which the rename asked for.
    if (std::exchange (store->renameReported, false))
        ShowNotice (store->renameRefusal, store->renameLevel);

    // After a save the folder it went to is shown again; the question whether to
    // replace a file may still be open.
    if (globalData.presetWritten.Take())
        store->SelectFolder (store->currentFolder, store->currentFolderColumn - 1);

    if (std::exchange (store->newFolderPending, false))
        ShowNewFolder();
}

void PresetMain::OpenSelection()
{
    // A plain file is loaded. Its name is set without notification, so onTextChange does not clear
    // the notice.
    if (! std::exchange (store->selectedIsFolder, false))
    {
        const auto file = store->selectedPath;
        globalData.RequestPresetLoad (file.getFullPathName().toStdString());
        nameField.setText (file.getFileName(), juce::dontSendNotification);
        return;
    }

    // Set by ShowNewFolder, so selecting the new folder for renaming does not open it.
    if (std::exchange (store->skipNextFolderOpen, false))
        return;

    const auto folder = store->selectedPath;
    findPresetObjects (folder, store->selectedLevel);
    BuildColumn (std::max (0, store->selectedLevel + 1), folder);
}

void PresetMain::ShowNewFolder()
{
    // Computed the same way as in findPresetObjects, so it names the column built below.
    const auto level = std::max (0, store->newFolderScanLevel + 1);
    findPresetObjects (store->newFolderParent, store->newFolderScanLevel);
    BuildColumn (level, store->newFolderParent);

    // Found by name in the fresh list, wherever it sorted to.
    const auto& entries = levelEntries[(size_t) level];
    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const PresetEntry& e) { return e.isFolder && e.name == store->newFolderName; });
    if (found == entries.end())
        return;

    const auto row = (int) std::distance (entries.begin(), found);
    // The column exists, because findPresetObjects just gave this level a list and BuildColumn
    // filled the slot.
    columns[(size_t) level]->GetTable().selectRow (row);
    store->RequestEdit (level, row);
    store->skipNextFolderOpen = true;
}

//==============================================================================
void PresetMain::LayOutColumns()
{
    // With deepestShown 4, first is 2, and levels 2, 3, 4 go to x 7, 170 and 340. With
    // deepestShown 1, first is 0.
    const auto first = std::max (0, deepestShown - (visibleColumns - 1));
    const auto height = profile.editorHeight;
    for (int level = 0; level < (int) columns.size(); ++level)
    {
        auto* column = columns[(size_t) level].get();
        if (column == nullptr)
            continue;

        // Columns deeper than deepestShown stay built but are hidden.
        const bool shown = level >= first && level <= deepestShown;
        if (shown)
            column->setBounds (Scaled ((float) columnX[level - first]), Scaled (5.0f), Scaled (150.0f), Scaled ((float) height - 10.0f));
        column->setVisible (shown);
    }
    // The notice follows a column that moved.
    PlaceNotice();
}

void PresetMain::resized()
{
    const auto height = (float) profile.editorHeight;
    // The name field and the Save button share x and width and sit 20 units apart.
    nameField.setBounds (Scaled (641.0f), Scaled (height - 45.0f), Scaled (152.0f), Scaled (15.0f));
    saveButton.setBounds (Scaled (641.0f), Scaled (height - 25.0f), Scaled (152.0f), Scaled (15.0f));
    LayOutColumns();
}

void PresetMain::paint (juce::Graphics& g)
{
    // f matches Scaled's factor and is applied to the raw float coordinates below.
    const auto f = 1.0f + scale;
    g.fillAll (pageColour);

    const struct
    {
        float x;
        juce::uint32 colour;
    } panels[] = { { -4.0f, 0x29FFFFFF }, { 163.0f, 0x16FFFFFF }, { 330.0f, 0x0FFFFFFF } };
    for (const auto& panel : panels)
    {
        g.setColour (juce::Colour (panel.colour));
        g.fillRect (Scaled (panel.x), Scaled (-4.0f), Scaled (166.0f), Scaled (284.0f));
    }

    const juce::Rectangle<int> glow (Scaled (552.0f), Scaled (-4.0f), Scaled (251.0f), Scaled (282.0f));
    const auto x = (float) glow.getX();
    const auto y = (float) glow.getY();
    // The final true makes the gradient radial: it is centred at the first point and fades to
    // clear at the second. The offsets are scaled by f from the already scaled corner.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xEC00CDFF), x + 240.0f * f, y + 220.0f * f, juce::Colour (0x00FFFFFF), x + 120.0f * f, y + 76.0f * f, true));
    g.fillRect (glow);

    // Decoded when the page is first shown, not with every editor: most editors never show it.
    if (! background.isValid())
        background = juce::ImageCache::getFromMemory (BinaryData::presetPage_jpg, BinaryData::presetPage_jpgSize);
    g.setOpacity (0.5f);
    g.drawImage (background, juce::Rectangle<int> (Scaled (-4.0f), Scaled (-4.0f), Scaled (1280.0f), Scaled (800.0f)).toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);

    g.setColour (juce::Colour (0xFFFFFFFF));
    // Position and size are scaled by f, but the corner radius 5 and line width 2 are not.
    g.drawRoundedRectangle (641.0f * f, 100.0f * f, 150.0f * f, 15.0f * f, 5.0f, 2.0f);
}
