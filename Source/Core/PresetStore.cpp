#include "PresetStore.h"

#include "Platform/FileSystem.h"

PresetStore::PresetStore (juce::File presetRoot)
    : currentFolder (presetRoot),
      root (std::move (presetRoot))
{
}

juce::File PresetStore::MakePresetRoot (const juce::File& documents, const juce::String& productName)
{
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
bool PresetStore::IsAcceptableName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || (int) name.getNumBytesAsUTF8() > maxNameBytes)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || juce::String ("/\\<>:\"|?*").containsChar (c))
            return false;
    }
    return true;
}

juce::String PresetStore::PresetFileName (const juce::String& typedName)
{
    return typedName.endsWithIgnoreCase (presetEnding) ? typedName : typedName + presetEnding;
}

std::optional<juce::File> PresetStore::SaveTarget (const juce::String& typedName) const
{
    const auto fileName = PresetFileName (typedName);
    if (! IsAcceptableName (typedName) || ! IsAcceptableName (fileName))
        return std::nullopt;

    const auto target = currentFolder.getChildFile (fileName);
    if (! IsInsideRoot (target))
        return std::nullopt;
    return target;
}

std::optional<juce::File> PresetStore::RenameTarget (const juce::File& entry, const juce::String& newName) const
{
    if (! IsAcceptableName (newName))
        return std::nullopt;

    const auto target = entry.getSiblingFile (newName);
    if (! IsInsideRoot (entry) || ! IsInsideRoot (target))
        return std::nullopt;
    return target;
}

bool PresetStore::IsInsideRoot (const juce::File& path) const
{
    return FileSystem::IsInside (root, path);
}

//==============================================================================
void PresetStore::SelectFolder (juce::File path, int level)
{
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
    return editRequests.erase ({ level, row }) > 0;
}

void PresetStore::KeepColumnsUpTo (int level)
{
    deepestKeptColumn = level;
    trimColumnsRequest = true;
}
