/*
 * Holds the preset browser's rules for names and paths, and the state the browser passes to the
 * page. NameRefusal and IsDeviceName feed SaveTarget and RenameTarget, which also check each
 * resulting path with IsInsideRoot before handing it back. Each setter below stores its data first
 * and raises its flag last; the page's timer clears the flag and then acts, so it sees each
 * request once.
 */
#include "PresetStore.h"

#include "Platform/FileSystem.h"

const char* const PresetStore::takenNameRefusal = "This name is already taken.";
const char* const PresetStore::outsideRootRefusal = "Not inside the preset folder.";

// currentFolder is declared before root, so it copies presetRoot before root moves from it.
// Reordering those members would leave currentFolder holding a moved-from path.
PresetStore::PresetStore (juce::File presetRoot)
    : currentFolder (presetRoot),
      root (std::move (presetRoot))
{
}

juce::File PresetStore::MakePresetRoot (const juce::File& documents, const juce::String& productName)
{
    // A level is created only when it is missing. A failed createDirectory is not checked, and the
    // path is returned all the same.
    auto folder = documents;
    for (const auto& level : { juce::String (makerFolderName), juce::String (presetsFolderName), productName })
    {
        folder = folder.getChildFile (level);
        if (! folder.isDirectory())
            folder.createDirectory();
    }
    return folder;
}

//==============================================================================
juce::String PresetStore::NameRefusal (const juce::String& name)
{
    if (name.isEmpty())
        return "Please type a name.";
    if (name == "." || name == "..")
        return "\".\" and \"..\" cannot be names.";
    // The limit counts UTF-8 bytes, not characters: 128 copies of "ü" make 256 bytes and are
    // refused.
    if ((int) name.getNumBytesAsUTF8() > maxNameBytes)
        return "This name is too long.";

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f)
            return "Not allowed: control characters.";
        if (juce::String ("/\\<>:\"|?*").containsChar (c))
            return "Not allowed: / \\ < > : \" | ? *";
    }

    if (IsDeviceName (name))
        return "Windows reserves this name.";
    return {};
}

bool PresetStore::IsDeviceName (const juce::String& name)
{
    // Windows looks at the part before the first dot, without trailing blanks.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    // For "lpt9 .txt" the stem is "LPT9": four characters with a last digit from 1 to 9, so the
    // result is true. "COM0" fails the digit test and "COM10" fails the length test.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
}

juce::String PresetStore::PresetFileName (const juce::String& typedName)
{
    // "Song.FXB" stays as typed; "Song" becomes "Song.fxb".
    return typedName.endsWithIgnoreCase (presetEnding) ? typedName : typedName + presetEnding;
}

PresetStore::NameTarget PresetStore::SaveTarget (const juce::String& typedName) const
{
    const auto fileName = PresetFileName (typedName);
    // The file name is checked too, because the appended ending can push it over maxNameBytes. A
    // 252-byte name passes on its own, but its 256-byte file name is refused.
    auto refusal = NameRefusal (typedName);
    if (refusal.isEmpty())
        refusal = NameRefusal (fileName);
    if (refusal.isNotEmpty())
        return { std::nullopt, refusal };

    const auto target = currentFolder.getChildFile (fileName);
    if (! IsInsideRoot (target))
        return { std::nullopt, outsideRootRefusal };
    return { target, {} };
}

PresetStore::NameTarget PresetStore::RenameTarget (const juce::File& entry, const juce::String& newName) const
{
    if (auto refusal = NameRefusal (newName); refusal.isNotEmpty())
        return { std::nullopt, refusal };

    // newName is used exactly as typed, with no ending appended, so a rename can change or drop a
    // preset's ending.
    const auto target = entry.getSiblingFile (newName);
    if (! IsInsideRoot (entry) || ! IsInsideRoot (target))
        return { std::nullopt, outsideRootRefusal };
    // The same entry under another case is no other entry (where names ignore case).
    if (target.exists() && target != entry)
        return { std::nullopt, takenNameRefusal };
    return { target, {} };
}

bool PresetStore::IsInsideRoot (const juce::File& path) const
{
    return FileSystem::IsInside (root, path);
}

//==============================================================================
void PresetStore::SelectFolder (juce::File path, int level)
{
    // The flag is raised after the path and level are stored, so the timer that clears
    // selectionChanged finds them already set.
    selectedPath = std::move (path);
    selectedLevel = level;
    selectedIsFolder = true;
    selectionChanged = true;
}

void PresetStore::SelectFile (juce::File path)
{
    selectedPath = std::move (path);
    selectedIsFolder = false;
    selectionChanged = true;
}

void PresetStore::SetClipboard (juce::File path)
{
    clipboardPath = std::move (path);
    clipboardFull = true;
}

void PresetStore::AnnounceNewFolder (juce::String name, juce::File parent, int scanLevel)
{
    newFolderName = std::move (name);
    newFolderParent = std::move (parent);
    newFolderScanLevel = scanLevel;
    newFolderPending = true;
}

void PresetStore::RequestEdit (int level, int row)
{
    editRequests.insert ({ level, row });
}

bool PresetStore::TakeEditRequest (int level, int row)
{
    // This returns true only for the first call after a request, because erase removes the pair;
    // later calls return false until the cell is requested again.
    return editRequests.erase ({ level, row }) > 0;
}

void PresetStore::KeepColumnsUpTo (int level)
{
    deepestKeptColumn = level;
    trimColumnsRequest = true;
}

void PresetStore::ReportRename (juce::String refusal, int level)
{
    renameRefusal = std::move (refusal);
    renameLevel = level;
    renameReported = true;
}
