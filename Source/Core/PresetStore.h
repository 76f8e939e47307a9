#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

/** One entry of a preset folder as the browser lists it. */
struct PresetEntry
{
    juce::String name;
    juce::File path;
    bool isFolder = false;
};

using PresetList = std::vector<PresetEntry>;

/**
    The preset page's record of browser state: the selection to open or load,
    the folder that saving and pasting refer to, the clipboard, the request to
    hide columns, the announcement of a new folder and the requests to start
    editing a name. The preset columns and their name cells write it, the page's
    timer takes what they wrote (a writer sets the data and raises a flag, the
    reader clears the flag and acts).

    It also holds the preset root and the rules for names and paths, so that no
    file operation of the browser ever writes outside the root.

    Message thread only; owned by the preset page, borrowed by its columns and cells.
*/
class PresetStore
{
public:
    /** The maker folder under the documents folder, and the folder under it that
        holds each product's presets. */
    static constexpr const char* makerFolderName = "Brenkow Tonwerkstatt";
    static constexpr const char* presetsFolderName = "Presets";
    static constexpr const char* presetEnding = ".fxb";

    /** The longest file name the browser writes, in UTF-8 bytes (what file
        systems take). */
    static constexpr int maxNameBytes = 255;

    explicit PresetStore (juce::File presetRoot);

    /** The preset root below documents: maker, "Presets", product. Each level that
        is not a folder is created (failures are left to show as an empty list). */
    static juce::File MakePresetRoot (const juce::File& documents, const juce::String& productName);

    const juce::File& GetRoot() const noexcept { return root; }

    //==============================================================================
    /** A name the browser may give an entry: not empty, not "." or "..", no path
        separator, no control character, none of the characters Windows reserves
        (< > : " | ? *), at most maxNameBytes bytes. */
    static bool IsAcceptableName (const juce::String& name);

    /** The file name a typed preset name saves as: ".fxb" is appended unless the
        name ends with it already (in any case). */
    static juce::String PresetFileName (const juce::String& typedName);

    /** The file that saving under the typed name writes in the current folder, or
        nothing when the name is refused or the file would lie outside the root. */
    std::optional<juce::File> SaveTarget (const juce::String& typedName) const;

    /** The new path of an entry renamed to newName, or nothing when the name is
        refused or either path lies outside the root. */
    std::optional<juce::File> RenameTarget (const juce::File& entry, const juce::String& newName) const;

    /** True when the path, links resolved, lies inside the preset root. */
    bool IsInsideRoot (const juce::File& path) const;

    //==============================================================================
    /** Asks the page to open a folder in the column after level (level L - 1
        rebuilds column L). */
    void SelectFolder (juce::File path, int level);

    /** Asks the page to load a preset file. */
    void SelectFile (juce::File path);

    void SetClipboard (juce::File path);

    /** Tells the page that a folder was created, so that it rebuilds the column of
        level scanLevel + 1, selects the new folder and starts editing its name. */
    void AnnounceNewFolder (juce::String name, juce::File parent, int scanLevel);

    /** The name cell that shows this row of this level starts editing. */
    void RequestEdit (int level, int row);
    bool TakeEditRequest (int level, int row);

    /** Marks the columns deeper than level for hiding at the page's next tick. */
    void KeepColumnsUpTo (int level);

    //==============================================================================
    juce::File currentFolder;
    int currentFolderColumn = 0;

    juce::File selectedPath;
    bool selectionChanged = false;
    bool selectedIsFolder = false;
    int selectedLevel = 0;

    bool clipboardFull = false;
    juce::File clipboardPath;

    int deepestKeptColumn = 0;
    bool trimColumnsRequest = false;

    bool newFolderPending = false;
    bool skipNextFolderOpen = false;
    int newFolderScanLevel = 0;
    juce::File newFolderParent;
    juce::String newFolderName;

private:
    juce::File root;
    std::set<std::pair<int, int>> editRequests; // level, row

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStore)
};
