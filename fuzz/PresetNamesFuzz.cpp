// The names in a preset folder, as the preset browser reads them from disk: any bytes the
// file system takes as a name, for files, folders and links. The input is one entry per
// line: the first byte gives its kind (file, folder, link out of the preset root, link
// to a name beside it), the rest its name. The next line's name is what the user types to
// rename the entry.
#include "FuzzSupport.h"

#include "Core/Conversions.h"
#include "Core/PresetStore.h"
#include "Platform/FileSystem.h"
#include "Platform/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
enum Kind
{
    file,
    folder,
    linkOut,
    linkBeside
};

// Removes what the last input made (one level, by the bytes of each name: JUCE's own
// walk would take names that are no UTF-8 apart).
void EmptyFolder (const juce::File& folder)
{
    DIR* const dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return;
    while (const auto* item = ::readdir (dir))
    {
        const std::string name (item->d_name);
        if (name != "." && name != ".." && ::unlinkat (::dirfd (dir), name.c_str(), 0) != 0)
            ::unlinkat (::dirfd (dir), name.c_str(), AT_REMOVEDIR);
    }
    ::closedir (dir);
}

// A file or folder made so far whose name is text (a link's target; a path through
// any other name cannot be resolved, and counts as outside), or a name that does not exist.
std::string PlainEntry (const std::map<std::string, Kind>& made)
{
    for (const auto& [name, kind] : made)
        if ((kind == file || kind == folder) && juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size()))
            return name;
    return "missing";
}

bool IsListedBefore (const FileSystem::Entry& a, const FileSystem::Entry& b)
{
    std::vector<FileSystem::Entry> pair { b, a };
    FileSystem::SortEntries (pair);
    return pair.front().name == a.name && pair.front().isFolder == a.isFolder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto documents = UserFolders::Documents();
    const auto root = PresetStore::MakePresetRoot (documents, "Klangwolkendecke");
    EmptyFolder (root);
    const PresetStore store (root);
    const auto rootPath = root.getFullPathName().toStdString() + "/";

    // Lines, at most 16.
    std::vector<std::string> lines;
    const auto input = Fuzz::Text (data, size);
    for (size_t start = 0; start <= input.size() && lines.size() < 16;)
    {
        const auto end = std::min (input.find ('\n', start), input.size());
        lines.push_back (input.substr (start, end - start));
        start = end + 1;
    }

    std::map<std::string, Kind> made;
    for (const auto& line : lines)
    {
        if (line.size() < 2)
            continue;
        const auto kind = (Kind) ((unsigned char) line[0] % 4);
        const auto name = line.substr (1);
        if (name == "." || name == ".." || name.size() > 255 || name.find_first_of (std::string ("/\0", 2)) != std::string::npos || made.count (name) > 0)
            continue;

        const auto path = rootPath + name;
        bool done = false;
        switch (kind)
        {
            case file:
                done = ::close (::open (path.c_str(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644)) == 0;
                break;
            case folder:
                done = ::mkdir (path.c_str(), 0755) == 0;
                break;
            case linkOut:
                done = ::symlink ("..", path.c_str()) == 0;
                break;
            case linkBeside:
                done = ::symlink (PlainEntry (made).c_str(), path.c_str()) == 0;
                break;
        }
        if (done)
            made[name] = kind;
    }

    const auto listed = FileSystem::ListFolder (root);
    Fuzz::Require (listed.size() <= FileSystem::ReadFolder (root).size(), "the listing leaves out, never adds");
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& entry = listed[i];
        const auto name = entry.name.toStdString();
        Fuzz::Require (made.count (name) == 1, "every listed name is a name in the folder");
        Fuzz::Require (! (entry.isFolder && name[0] == '.'), "hidden folders are left out");
        if (i > 0)
            Fuzz::Require (! IsListedBefore (entry, listed[i - 1]), "the listing is in listing order");

        // Not getChildFile: JUCE takes a name starting with "~" for a path in the home folder.
        const juce::File path (root.getFullPathName() + "/" + entry.name);
        const bool inside = store.IsInsideRoot (path);
        // A name that is no UTF-8 cannot be resolved truthfully and counts as outside.
        const bool readableName = juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size());
        if (made[name] == linkOut)
            Fuzz::Require (! inside, "a link out of the root never lies inside it");
        else if (made[name] != linkBeside && readableName)
            Fuzz::Require (inside, "a plain entry with a readable name lies inside the root");

        // Renaming to whatever the user typed (the line after this entry's, as text).
        const auto typed = TextFromBytes (lines[(i + 1) % lines.size()]);
        const auto target = store.RenameTarget (path, typed);
        Fuzz::Require (target.file.has_value() == target.refusal.isEmpty(), "a rename is either taken or refused with a reason");
        if (const auto& file = target.file)
        {
            Fuzz::Require (inside && PresetStore::IsAcceptableName (typed), "only an acceptable name inside the root renames");
            Fuzz::Require (file->getParentDirectory() == path.getParentDirectory(), "a rename stays in the entry's folder");
            Fuzz::Require (store.IsInsideRoot (*file), "a rename stays inside the root");
        }
    }
    return 0;
}
