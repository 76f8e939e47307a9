/*
 * Platform-independent half of FileSystem. Listing takes the per-platform ReadFolder result, drops
 * dot-folders and sorts it. Path resolution walks up a path until the per-platform ResolveExisting
 * can resolve one part, then rebuilds the rest on top. IsInside compares two such resolved paths.
 */
#include "FileSystem.h"

#include <algorithm>

namespace FileSystem
{
std::vector<Entry> ListFolder (const juce::File& folder)
{
    auto entries = ReadFolder (folder);
    // Only folders starting with '.' are dropped; a file named ".x" stays listed.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.isFolder && e.name.startsWithChar ('.'); }),
                   entries.end());
    SortEntries (entries);
    return entries;
}

void SortEntries (std::vector<Entry>& entries)
{
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
        // Folders come first: when a is a folder and b is not, a sorts before b.
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        if (const auto order = a.name.compareNatural (b.name, false); order != 0)
            return order < 0;
        return a.name.compare (b.name) < 0; // names that differ in case only keep one order
    });
}

juce::File ResolvedPath (const juce::File& path)
{
    // Walks up to the deepest part that exists, resolves that and puts the rest back on.
    juce::StringArray missingParts;
    for (auto existing = path;;)
    {
        if (auto resolved = ResolveExisting (existing))
        {
            // An existing part that cannot be resolved makes the whole path unresolvable.
            if (*resolved == juce::File())
                return {};
            // missingParts holds names from the deepest upward, so they are appended backwards.
            // For /a/b/c with only /a existing, the parts are [c, b], and b goes on before c.
            for (int i = missingParts.size(); --i >= 0;)
                *resolved = resolved->getChildFile (missingParts[i]);
            return *resolved;
        }
        const auto parent = existing.getParentDirectory();
        // The root is its own parent, so nothing on the path exists.
        if (parent == existing)
            return {};
        missingParts.add (existing.getFileName());
        existing = parent;
    }
}

bool IsInside (const juce::File& root, const juce::File& path)
{
    const auto resolvedRoot = ResolvedPath (root);
    const auto resolvedPath = ResolvedPath (path);
    // An unresolvable root gives false rather than a match against an empty path.
    return resolvedRoot != juce::File() && resolvedPath.isAChildOf (resolvedRoot);
}
} // namespace FileSystem
