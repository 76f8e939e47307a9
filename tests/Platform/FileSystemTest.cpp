/*
 * Tests FileSystem's folder listing, rename, delete, copy, content rewrite, folder creation and
 * containment check on a real tree that FreshTree rebuilds under the home directory. Listed turns
 * ListFolder's entries into "d name" or "f name", so a whole listing compares as one joined
 * string. Each operation returns a Result. Refused cases check the code and also that every entry
 * involved is unchanged, and the copy and rewrite tests check that no extra file is left in the
 * folder.
 */
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using FileSystem::Result;

namespace
{
juce::File FreshTree()
{
    // The tree is deleted and made again on each call, so each test starts from an empty folder.
    auto tree = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tree");
    tree.deleteRecursively();
    tree.createDirectory();
    return tree;
}

juce::StringArray Listed (const juce::File& folder)
{
    juce::StringArray listed;
    // Entries keep ListFolder's order, which is what the tests compare.
    for (const auto& entry : FileSystem::ListFolder (folder))
        listed.add ((entry.isFolder ? "d " : "f ") + entry.name);
    return listed;
}
} // namespace

TEST (FileSystem, ListsFoldersThenFilesInNaturalOrderWithoutCase)
{
    const auto tree = FreshTree();
    for (const char* name : { "b", "preset 10.fxb", "Preset 2.fxb", ".hidden.fxb", "a.txt", "preset 1.fxb", "B.fxb" })
        tree.getChildFile (name).replaceWithText ("x");
    for (const char* name : { "Folder 10", "folder 9", ".git", "Zeta" })
        tree.getChildFile (name).createDirectory();
    tree.getChildFile ("Folder 10").createSymbolicLink (tree.getChildFile ("link to folder"), false);
    tree.getChildFile ("gone").createSymbolicLink (tree.getChildFile ("dangling"), false);

    // Folders come first, and a link to a folder counts as a folder while a dangling link is
    // listed as a file. Within each group names sort by number value ("folder 9" before "Folder
    // 10") and ignore case. The folder .git is left out even though the file .hidden.fxb is
    // listed.
    EXPECT_EQ (Listed (tree).joinIntoString ("|"),
               "d folder 9|d Folder 10|d link to folder|d Zeta|"
               "f .hidden.fxb|f a.txt|f b|f B.fxb|f dangling|f preset 1.fxb|f Preset 2.fxb|f preset 10.fxb");
}

TEST (FileSystem, ListsAFolderOf150EntriesWhateverOrderTheyWereMadeIn)
{
    const auto tree = FreshTree();
    std::vector<int> numbers (150);
    for (int i = 0; i < 150; ++i)
        numbers[(size_t) i] = i + 1;
    // The fixed seed shuffles the creation order the same way on every run, so the listing cannot
    // simply follow the order of creation.
    std::shuffle (numbers.begin(), numbers.end(), std::mt19937 (7));
    for (const auto n : numbers)
        if (n % 10 == 0)
            tree.getChildFile ("Bank " + juce::String (n)).createDirectory();
        else
            tree.getChildFile ("Preset " + juce::String (n) + ".fxb").replaceWithText ("x");

    const auto listed = Listed (tree);
    // The 15 folders (every tenth number) take indices 0 to 14, and the 135 files follow from 15.
    // Preset 9 is at 23 and Preset 11 at 24, because 10 is a folder.
    ASSERT_EQ (listed.size(), 150);
    EXPECT_EQ (listed[0], "d Bank 10");
    EXPECT_EQ (listed[14], "d Bank 150");
    EXPECT_EQ (listed[15], "f Preset 1.fxb");
    EXPECT_EQ (listed[23], "f Preset 9.fxb");
    EXPECT_EQ (listed[24], "f Preset 11.fxb");
    EXPECT_EQ (listed[149], "f Preset 149.fxb");
}

TEST (FileSystem, LeavesOutNamesThatAreNotUtf8)
{
    const auto tree = FreshTree();
    tree.getChildFile ("ok.fxb").replaceWithText ("x");
    const auto raw = tree.getFullPathName().toStdString() + "/bad\xff\xfe.fxb"; // no juce::File can name it
    // POSIX open passes the raw bytes into the name unchanged, which juce::File would not allow.
    const auto fd = ::open (raw.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE (fd, 0);
    ::close (fd);

    EXPECT_EQ (Listed (tree).joinIntoString ("|"), "f ok.fxb");
}

TEST (FileSystem, AFolderThatCannotBeReadListsNothing)
{
    const auto tree = FreshTree();
    tree.getChildFile ("file").replaceWithText ("x");
    // A missing folder and a path that is a plain file both give an empty list rather than an
    // error.
    EXPECT_TRUE (FileSystem::ListFolder (tree.getChildFile ("missing")).empty());
    EXPECT_TRUE (FileSystem::ListFolder (tree.getChildFile ("file")).empty());
}

TEST (FileSystem, RenameNeverReplacesAnEntry)
{
    const auto tree = FreshTree();
    const auto a = tree.getChildFile ("a.fxb");
    const auto b = tree.getChildFile ("b.fxb");
    const auto emptyFolder = tree.getChildFile ("empty");
    const auto fullFolder = tree.getChildFile ("full");

    const struct
    {
        const char* label;
        juce::File from, to;
        Result expected;
    } cases[] = {
        { "file onto file", a, b, Result::exists },
        { "file onto empty folder", a, emptyFolder, Result::exists },
        { "folder onto file", fullFolder, b, Result::exists },
        { "folder onto empty folder", fullFolder, emptyFolder, Result::exists },
        { "onto itself", a, a, Result::exists },
        { "missing source", tree.getChildFile ("none"), tree.getChildFile ("new"), Result::missing },
        { "into a missing folder", a, tree.getChildFile ("none/a.fxb"), Result::failed },
    };
    // Before each row the entries are made again, and afterwards all of them are checked, so a
    // refused rename must leave both source and target untouched. Renaming an entry onto itself
    // also counts as exists.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        a.replaceWithText ("A");
        b.replaceWithText ("B");
        emptyFolder.createDirectory();
        fullFolder.createDirectory();
        fullFolder.getChildFile ("inside").replaceWithText ("I");

        EXPECT_EQ (FileSystem::RenameNoReplace (c.from, c.to), c.expected);
        EXPECT_EQ (a.loadFileAsString(), "A");
        EXPECT_EQ (b.loadFileAsString(), "B");
        EXPECT_TRUE (emptyFolder.isDirectory());
        EXPECT_EQ (fullFolder.getChildFile ("inside").loadFileAsString(), "I");
    }

    // A.fxb differs from a.fxb only in case, and this rename is done with the content kept. Moving
    // a folder takes its contents along.
    EXPECT_EQ (FileSystem::RenameNoReplace (a, tree.getChildFile ("A.fxb")), Result::done);
    EXPECT_EQ (tree.getChildFile ("A.fxb").loadFileAsString(), "A");
    EXPECT_EQ (FileSystem::RenameNoReplace (fullFolder, tree.getChildFile ("moved")), Result::done);
    EXPECT_EQ (tree.getChildFile ("moved/inside").loadFileAsString(), "I");
}

TEST (FileSystem, DeleteRemovesRegularFilesOnly)
{
    const auto tree = FreshTree();
    const auto file = tree.getChildFile ("a.fxb");
    const auto folder = tree.getChildFile ("empty");
    const auto link = tree.getChildFile ("link");
    file.replaceWithText ("A");
    folder.createDirectory();
    file.createSymbolicLink (link, false);

    // Folders and symbolic links are refused as notAFile and left in place. Only the plain file is
    // removed.
    EXPECT_EQ (FileSystem::DeleteRegularFile (folder), Result::notAFile);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (FileSystem::DeleteRegularFile (link), Result::notAFile);
    EXPECT_EQ (FileSystem::DeleteRegularFile (tree.getChildFile ("none")), Result::missing);
    EXPECT_EQ (FileSystem::DeleteRegularFile (file), Result::done);
    EXPECT_FALSE (file.exists());
}

TEST (FileSystem, CopyReplacesTheTargetWholeOrNotAtAll)
{
    const auto tree = FreshTree();
    const auto source = tree.getChildFile ("source.fxb");
    const auto target = tree.getChildFile ("sub/target.fxb");
    const auto folderTarget = tree.getChildFile ("sub/folder");
    source.replaceWithText ("the source");
    target.create();
    folderTarget.createDirectory();

    const struct
    {
        const char* label;
        juce::File from, to;
        Result expected;
    } refused[] = {
        { "onto itself", source, source, Result::sameFile },
        { "onto itself through ..", source, tree.getChildFile ("sub/../source.fxb"), Result::sameFile },
        { "missing source", tree.getChildFile ("gone.fxb"), target, Result::missing },
        { "folder as source", folderTarget, target, Result::notAFile },
        { "onto a folder", source, folderTarget, Result::notAFile },
        { "into a missing folder", source, tree.getChildFile ("none/x.fxb"), Result::failed },
    };
    // sameFile is also found through a path with .., so both paths are compared after resolving. A
    // folder on either side is notAFile. The target is reset before each row and must still read
    // "old target" afterwards.
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.label);
        target.replaceWithText ("old target");
        EXPECT_EQ (FileSystem::CopyFileReplacing (c.from, c.to), c.expected);
        EXPECT_EQ (source.loadFileAsString(), "the source");
        EXPECT_EQ (target.loadFileAsString(), "old target");
        EXPECT_TRUE (folderTarget.isDirectory());
    }

    // The copy replaces an existing target and also creates a new file in the same folder.
    EXPECT_EQ (FileSystem::CopyFileReplacing (source, target), Result::done);
    EXPECT_EQ (target.loadFileAsString(), "the source");
    EXPECT_EQ (FileSystem::CopyFileReplacing (source, tree.getChildFile ("sub/new.fxb")), Result::done);
    EXPECT_EQ (tree.getChildFile ("sub/new.fxb").loadFileAsString(), "the source");

    // No temporary file is left behind.
    EXPECT_EQ (Listed (tree.getChildFile ("sub")).joinIntoString ("|"), "d folder|f new.fxb|f target.fxb");
}

TEST (FileSystem, RewriteReplacesTheContentWholeAndKeepsLinksAndRights)
{
    const auto tree = FreshTree();
    const auto file = tree.getChildFile ("file.txt");
    const auto target = tree.getChildFile ("elsewhere/target.txt");
    const auto link = tree.getChildFile ("link.txt");
    const auto linkToLink = tree.getChildFile ("link to link.txt");
    const auto dangling = tree.getChildFile ("dangling.txt");
    target.getParentDirectory().createDirectory();
    target.replaceWithText ("old target");
    target.createSymbolicLink (link, false);
    link.createSymbolicLink (linkToLink, false);
    tree.getChildFile ("gone.txt").createSymbolicLink (dangling, false);
    ::chmod (target.getFullPathName().toRawUTF8(), 0640);

    // Passes the text's bytes and length, so an empty string writes zero bytes.
    const auto rewrite = [] (const juce::File& f, const std::string& text) { return FileSystem::ReplaceContent (f, text.data(), text.size()); };

    // A new file, then the same one replaced; an empty content leaves an empty file (not none).
    EXPECT_EQ (rewrite (file, "first").result, Result::done);
    EXPECT_EQ (rewrite (file, "second").result, Result::done);
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_EQ (rewrite (file, "").result, Result::done);
    EXPECT_TRUE (file.existsAsFile());
    // Size 0 shows the empty write replaced "second" rather than leaving it.
    EXPECT_EQ (file.getSize(), 0);

    // Through a link, and a link to a link, the file they lead to is written; links and the
    // target's rights stay.
    EXPECT_EQ (rewrite (link, "through the link").result, Result::done);
    EXPECT_EQ (rewrite (linkToLink, "through two links").result, Result::done);
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (linkToLink.isSymbolicLink());
    // Only the last write shows, so both writes reached target.txt through the links while the
    // links themselves stayed links.
    EXPECT_EQ (target.loadFileAsString(), "through two links");
    struct stat info
    {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // Mode 0640 was set before the writes and still holds afterwards.
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // Refused, nothing changed: a link that leads nowhere, a folder, a missing folder.
    const auto refusedLink = rewrite (dangling, "x");
    EXPECT_EQ (refusedLink.result, Result::missing);
    // A link leading nowhere is reported as missing with a reason that names the link, and
    // gone.txt is not created through it.
    EXPECT_TRUE (refusedLink.reason.contains ("link")) << refusedLink.reason;
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_FALSE (tree.getChildFile ("gone.txt").exists());
    EXPECT_EQ (rewrite (tree.getChildFile ("elsewhere"), "x").result, Result::notAFile);
    EXPECT_TRUE (tree.getChildFile ("elsewhere").isDirectory());
    const auto noFolder = rewrite (tree.getChildFile ("none/x.txt"), "x");
    EXPECT_EQ (noFolder.result, Result::failed);
    // The reason is the system's error text for a missing path.
    EXPECT_EQ (noFolder.reason, "No such file or directory");
    // A default juce::File names no path, and the write fails.
    EXPECT_EQ (rewrite (juce::File(), "x").result, Result::failed);

    // No temporary file is left behind.
    EXPECT_EQ (Listed (tree).joinIntoString ("|"), "d elsewhere|f dangling.txt|f file.txt|f link to link.txt|f link.txt");
    EXPECT_EQ (Listed (target.getParentDirectory()).joinIntoString ("|"), "f target.txt");
}

TEST (FileSystem, CreatingAFolderFailsOnANameTakenByAnyEntry)
{
    const auto tree = FreshTree();
    tree.getChildFile ("file").replaceWithText ("x");
    tree.getChildFile ("folder").createDirectory();
    tree.getChildFile ("file").createSymbolicLink (tree.getChildFile ("link"), false);

    for (const char* taken : { "file", "folder", "link" })
    {
        SCOPED_TRACE (taken);
        // Any entry at the name counts as taken, including a link to a file.
        EXPECT_EQ (FileSystem::CreateFolder (tree.getChildFile (taken)), Result::exists);
    }
    EXPECT_EQ (FileSystem::CreateFolder (tree.getChildFile ("new")), Result::done);
    EXPECT_TRUE (tree.getChildFile ("new").isDirectory());
    // A missing parent gives failed, so parents are not created.
    EXPECT_EQ (FileSystem::CreateFolder (tree.getChildFile ("missing/new")), Result::failed);
}

TEST (FileSystem, TellsWhetherAResolvedPathLiesInsideTheRoot)
{
    const auto tree = FreshTree();
    const auto root = tree.getChildFile ("root");
    const auto outside = tree.getChildFile ("outside");
    root.getChildFile ("sub").createDirectory();
    outside.createDirectory();
    outside.createSymbolicLink (root.getChildFile ("escape"), false);
    root.createSymbolicLink (tree.getChildFile ("root link"), false);

    // Paths are resolved before the check. A .. that stays inside root is inside; a .. that climbs
    // out, or a link inside root that leads outside, is not. Root itself does not count as inside.
    // A path through a link that leads to root is inside, and parts that do not exist yet, such as
    // new/, are allowed.
    const struct
    {
        juce::String path;
        bool inside;
    } cases[] = {
        { root.getFullPathName() + "/a.fxb", true },
        { root.getFullPathName() + "/sub/new/a.fxb", true },
        { root.getFullPathName() + "/sub/../a.fxb", true },
        { root.getFullPathName() + "/../outside/a.fxb", false },
        { root.getFullPathName() + "/sub/../../a.fxb", false },
        { root.getFullPathName() + "/escape/a.fxb", false },
        { root.getFullPathName(), false },
        { tree.getFullPathName() + "/root link/a.fxb", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (FileSystem::IsInside (root, juce::File (c.path)), c.inside);
    }
}
