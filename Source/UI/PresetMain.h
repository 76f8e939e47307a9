#pragma once

#include "Core/GlobalData.h"
#include "Core/PresetStore.h"
#include "Core/ProductProfile.h"
#include "Platform/UserFolders.h"
#include "TableDemoComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The preset page of the editor: the preset browser as a row of columns, one
    per folder level (column 0 lists the preset root; opening a folder in column
    L shows it in column L + 1), and a name field with a "Save" button that
    stores the current knob settings as a preset file.

    Three columns are shown at a time; when a deeper folder opens, the columns
    slide so that the deepest one is on the right.

    The page reads and writes no preset file itself: saving and loading are
    requests to the processor through GlobalData, whose timer carries them out
    and raises GlobalData::presetWritten after a save, on which the page
    rescans the folder. Its 10 ms timer runs the columns' ticks (their menus'
    choices) and turns what the columns report in the PresetStore into new
    columns, load requests and refreshed lists.

    Message thread only. Borrows the profile and GlobalData, which the processor
    keeps alive for longer than any editor.
*/
class PresetMain : public juce::Component,
                   private juce::Timer,
                   private juce::Button::Listener
{
public:
    static constexpr int tickMs = 10;
    static constexpr int visibleColumns = 3;

    /** Makes the preset root under documents (created where missing) and shows it
        in column 0. */
    PresetMain (const ProductProfile& profileToUse, GlobalData& globalDataToUse, juce::File documents = UserFolders::Documents());
    ~PresetMain() override;

    /** The size factor s; the editor's layout sets it before the page's bounds. */
    void SetScale (float newScale);

    /** Scans one folder into the list of level parentLevel + 1; it becomes the
        current folder, shown in that level's column. A folder that cannot be
        read gives an empty list. */
    void findPresetObjects (const juce::File& folder, int parentLevel);

    /** Builds the column of level from that level's list and shows it as the
        deepest column; a column that showed the same folder before keeps its
        scroll position. */
    void BuildColumn (int level, const juce::File& folder);

    /** Saves the current knob settings under the name in the name field in the
        current folder (".fxb" appended unless the name ends with it). A refused
        name saves nothing and the notice above the field says why. */
    void SaveTypedName();

    /** One run of the 10 ms timer: the columns' ticks, then hide trimmed columns,
        open or load the selection, rescan after a save, tell why a rename was
        refused, show a new folder for naming. */
    void Tick();

    PresetStore& GetStore() noexcept { return *store; }
    /** The column of a level, or null when none was built. */
    TableDemoComponent* GetColumn (int level) const noexcept;
    /** The deepest column shown. */
    int GetDeepestShownLevel() const noexcept { return deepestShown; }
    juce::TextEditor& GetNameField() noexcept { return nameField; }
    juce::TextButton& GetSaveButton() noexcept { return saveButton; }
    /** The short text that says why a typed name was refused: above the name
        field, or over the bottom of the column where a rename was typed. */
    juce::Label& GetNotice() noexcept { return notice; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override { Tick(); }
    /** The timer runs only while the page is shown: what it turns into actions comes from the
        page's own columns and its saves, and a hidden page would wake the message thread for
        nothing (the columns and their cells have no timer of their own for the same reason). */
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override { SaveTypedName(); }

    /** Shows why a name was refused where it was typed (level nameFieldLevel: the
        name field, else the column of that level); an empty text hides the notice. */
    void ShowNotice (const juce::String& text, int level);
    void PlaceNotice();
    void OpenSelection();
    void ShowNewFolder();
    void LayOutColumns();
    int Scaled (float base) const noexcept { return (int) (base * (1.0f + scale)); }

    const ProductProfile& profile;
    GlobalData& globalData;
    float scale;
    const int columnX[visibleColumns] = { 7, 170, 340 };
    juce::Image background; // decoded at the first paint
    juce::TextEditor nameField { "new text editor" };
    juce::TextButton saveButton { "new button" };
    static constexpr int nameFieldLevel = -1;
    juce::Label notice { "notice" };
    int noticeLevel = nameFieldLevel;
    juce::String refusedName; // the name field's text at the last "Save"
    std::unique_ptr<PresetStore> store;

    // Per level: the entries of the folder shown there and that folder's name.
    std::vector<PresetList> levelEntries;
    std::vector<juce::String> levelFolderName;
    std::vector<std::unique_ptr<TableDemoComponent>> columns;
    int deepestShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMain)
};
