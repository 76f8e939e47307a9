#include "FileSystem.h"

#include <algorithm>

namespace FileSystem
{
std::vector<Entry> ListFolder (const juce::File& folder)
{
    auto entries = ReadFolder (folder);
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.isFolder && e.name.startsWithChar ('.'); }),
                   entries.end());
    SortEntries (entries);
    return entries;
}

void SortEntries (std::vector<Entry>& entries)
{
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        if (const auto order = a.name.compareNatural (b.name, false); order != 0)
            return order < 0;
        return a.name.compare (b.name) < 0; // names that differ in case only keep one order
    });
}

bool IsInside (const juce::File& root, const juce::File& path)
{
    const auto resolvedRoot = ResolvedPath (root);
    const auto resolvedPath = ResolvedPath (path);
    return resolvedRoot != juce::File() && resolvedPath.isAChildOf (resolvedRoot);
}
} // namespace FileSystem
