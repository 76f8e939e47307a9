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

    /** What the browser tells the person whose name it refuses for reasons beyond
        the name itself. */
    static const char* const takenNameRefusal;
    static const char* const outsideRootRefusal;

    explicit PresetStore (juce::File presetRoot);

    /** The preset root below documents: maker, "Presets", product. Each level that
        is not a folder is created (failures are left to show as an empty list). */
    static juce::File MakePresetRoot (const juce::File& documents, const juce::String& productName);

    const juce::File& GetRoot() const noexcept { return root; }

    //==============================================================================
    /** Why the browser refuses to give an entry this name, in a few words for the
        person who typed it; empty when the name is fine. Refused: an empty name,
        "." and "..", a path separator, a control character, one of the characters
        Windows reserves (< > : " | ? *), more than maxNameBytes bytes, and the
        names Windows gives its devices (see IsDeviceName), on every platform so
        that presets can move between machines. */
    static juce::String NameRefusal (const juce::String& name);

    static bool IsAcceptableName (const juce::String& name) { return NameRefusal (name).isEmpty(); }

    /** True for the names Windows gives its devices: CON, PRN, AUX, NUL, COM1 to
        COM9 and LPT1 to LPT9 in any case, also followed by blanks or dots or
        with an extension ("con.txt", "NUL ", "com1..fxb"). */
    static bool IsDeviceName (const juce::String& name);

    /** The file name a typed preset name saves as: ".fxb" is appended unless the
        name ends with it already (in any case). */
    static juce::String PresetFileName (const juce::String& typedName);

    /** Where a typed name leads, or why it leads nowhere. */
    struct NameTarget
    {
        std::optional<juce::File> file; // empty when refused
        juce::String refusal;           // for the person who typed it; empty when not refused
    };

    /** The file that saving under the typed name writes in the current folder;
        refused for a refused name or a file that would lie outside the root. */
    NameTarget SaveTarget (const juce::String& typedName) const;

    /** The new path of an entry renamed to newName; refused for a refused name,
        a name another entry of the folder has, or a path outside the root. */
    NameTarget RenameTarget (const juce::File& entry, const juce::String& newName) const;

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

    /** Tells the page how a rename typed in the column of level ended: why it was
        refused, or empty when it was carried out. */
    void ReportRename (juce::String refusal, int level);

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

    bool renameReported = false;
    juce::String renameRefusal;
    int renameLevel = 0;

private:
    juce::File root;
    std::set<std::pair<int, int>> editRequests; // level, row

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStore)
};
