// The preset file layer on Windows, in the test's own documents folder (the shared suite builds
// its fixtures with symbolic links, which wine does not make).
#include "Platform/FileSystem.h"
#include "Platform/UserFolders.h"

#include <gtest/gtest.h>

using FileSystem::Result;

namespace
{
// Empties and recreates "tree" under the documents folder, so every test starts from an empty
// folder whatever an earlier test left.
juce::File FreshTree()
{
    auto tree = UserFolders::Documents().getChildFile ("tree");
    tree.deleteRecursively();
    tree.createDirectory();
    return tree;
}

// Writes each entry as "d name" or "f name", joined with "|" in the order ListFolder gives. One
// compare then checks names, kinds and order together.
juce::String Listed (const juce::File& folder)
{
    juce::StringArray listed;
    for (const auto& entry : FileSystem::ListFolder (folder))
        listed.add ((entry.isFolder ? "d " : "f ") + entry.name);
    return listed.joinIntoString ("|");
}
} // namespace

TEST (WindowsFileSystem, ListsFoldersFirstInNaturalOrderWithEveryName)
{
    const auto tree = FreshTree();
    for (const char* name : { "preset 10.fxb", "Preset 2.fxb", "b", u8"Hall gr\u00fcn.fxb" })
        tree.getChildFile (juce::String::fromUTF8 (name)).replaceWithText ("x");
    for (const char* name : { "Folder 10", "folder 9", ".git" })
        tree.getChildFile (name).createDirectory();

    // Folders come first and ".git" is left out. Numbers compare by value and letters ignore case,
    // so "folder 9" precedes "Folder 10" and "Preset 2" precedes "preset 10". The non-ASCII name
    // comes back intact.
    EXPECT_EQ (Listed (tree), juce::String::fromUTF8 (u8"d folder 9|d Folder 10|f b|f Hall gr\u00fcn.fxb|f Preset 2.fxb|f preset 10.fxb"));
}

TEST (WindowsFileSystem, RenameNeverReplacesButChangesCase)
{
    const auto tree = FreshTree();
    const auto a = tree.getChildFile ("a.fxb");
    const auto b = tree.getChildFile ("b.fxb");
    const auto folder = tree.getChildFile ("folder");
    a.replaceWithText ("A");
    b.replaceWithText ("B");
    folder.createDirectory();

    // Every taken target is refused, including a folder or the source itself, and a missing source
    // reports missing. The contents checked afterwards show nothing was overwritten.
    EXPECT_EQ (FileSystem::RenameNoReplace (a, b), Result::exists);
    EXPECT_EQ (FileSystem::RenameNoReplace (a, folder), Result::exists);
    EXPECT_EQ (FileSystem::RenameNoReplace (folder, b), Result::exists);
    EXPECT_EQ (FileSystem::RenameNoReplace (a, a), Result::exists);
    EXPECT_EQ (FileSystem::RenameNoReplace (tree.getChildFile ("none"), tree.getChildFile ("new")), Result::missing);
    EXPECT_EQ (a.loadFileAsString(), "A");
    EXPECT_EQ (b.loadFileAsString(), "B");

    // A change of case only is a rename, not a taken name (wine keeps the old case on disk).
    EXPECT_EQ (FileSystem::RenameNoReplace (a, tree.getChildFile ("A.fxb")), Result::done);
    EXPECT_EQ (tree.getChildFile ("A.fxb").loadFileAsString(), "A");
    // A folder moves to a free name just as a file does.
    EXPECT_EQ (FileSystem::RenameNoReplace (folder, tree.getChildFile ("moved")), Result::done);
    EXPECT_TRUE (tree.getChildFile ("moved").isDirectory());
}

TEST (WindowsFileSystem, DeletesFilesOnlyAndCreatesFoldersOnlyOnFreeNames)
{
    const auto tree = FreshTree();
    const auto file = tree.getChildFile ("a.fxb");
    const auto folder = tree.getChildFile ("folder");
    file.replaceWithText ("A");
    folder.createDirectory();

    // DeleteRegularFile refuses a folder and leaves it in place. CreateFolder refuses a name taken
    // by a file as well as one taken by a folder.
    EXPECT_EQ (FileSystem::DeleteRegularFile (folder), Result::notAFile);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (FileSystem::DeleteRegularFile (tree.getChildFile ("none")), Result::missing);

    EXPECT_EQ (FileSystem::CreateFolder (file), Result::exists);
    EXPECT_EQ (FileSystem::CreateFolder (folder), Result::exists);
    EXPECT_EQ (FileSystem::CreateFolder (tree.getChildFile ("new")), Result::done);
    EXPECT_TRUE (tree.getChildFile ("new").isDirectory());

    EXPECT_EQ (FileSystem::DeleteRegularFile (file), Result::done);
    EXPECT_FALSE (file.exists());
}

TEST (WindowsFileSystem, CopyReplacesTheTargetWholeAndLeavesNoTemporaryFile)
{
    const auto tree = FreshTree();
    const auto source = tree.getChildFile ("source.fxb");
    const auto target = tree.getChildFile ("target.fxb");
    const auto folder = tree.getChildFile ("folder");
    source.replaceWithText ("new preset");
    target.replaceWithText ("old");
    folder.createDirectory();

    EXPECT_EQ (FileSystem::CopyFileReplacing (source, target), Result::done);
    EXPECT_EQ (target.loadFileAsString(), "new preset");
    // Copying a file onto itself is reported as sameFile rather than done, and a folder on either
    // side gives notAFile.
    EXPECT_EQ (FileSystem::CopyFileReplacing (source, source), Result::sameFile);
    EXPECT_EQ (FileSystem::CopyFileReplacing (folder, target), Result::notAFile);
    EXPECT_EQ (FileSystem::CopyFileReplacing (source, folder), Result::notAFile);
    EXPECT_EQ (FileSystem::CopyFileReplacing (tree.getChildFile ("none"), target), Result::missing);

    EXPECT_EQ (source.loadFileAsString(), "new preset");
    // The listing holds exactly the three entries made, so the copy left no temporary file beside
    // the target.
    EXPECT_EQ (Listed (tree), "d folder|f source.fxb|f target.fxb");
}

TEST (WindowsFileSystem, RewriteReplacesTheContentWholeAndLeavesNoTemporaryFile)
{
    const auto tree = FreshTree();
    const auto file = tree.getChildFile ("GuiSettings.txt");
    const auto folder = tree.getChildFile ("folder");
    folder.createDirectory();
    const auto rewrite = [] (const juce::File& f, const std::string& text) { return FileSystem::ReplaceContent (f, text.data(), text.size()); };

    // The first call creates the file, and the second replaces its content whole.
    EXPECT_EQ (rewrite (file, "first").result, Result::done);
    EXPECT_EQ (rewrite (file, "second").result, Result::done);
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_EQ (rewrite (folder, "x").result, Result::notAFile);
    // A target whose parent folder does not exist fails with a reason. The listing below shows the
    // missing folder was not made.
    const auto noFolder = rewrite (tree.getChildFile ("none\\x.txt"), "x");
    EXPECT_EQ (noFolder.result, Result::failed);
    EXPECT_TRUE (noFolder.reason.isNotEmpty());

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (Listed (tree), "d folder|f GuiSettings.txt");
}

TEST (WindowsFileSystem, TellsWhetherAPathLiesInsideTheRoot)
{
    const auto tree = FreshTree();
    const auto root = tree.getChildFile ("root");
    root.getChildFile ("sub").createDirectory();

    // A path counts as inside even when it does not exist yet, but the root itself does not.
    EXPECT_TRUE (FileSystem::IsInside (root, root.getChildFile ("sub\\a.fxb")));
    EXPECT_TRUE (FileSystem::IsInside (root, root.getChildFile ("not yet\\a.fxb")));
    EXPECT_FALSE (FileSystem::IsInside (root, root));
    // sub\..\..\escape.fxb resolves to tree\escape.fxb, outside the root. "rootless" shares the
    // root's name as a prefix but is a sibling folder.
    EXPECT_FALSE (FileSystem::IsInside (root, juce::File (root.getFullPathName() + "\\sub\\..\\..\\escape.fxb")));
    EXPECT_FALSE (FileSystem::IsInside (root, tree.getChildFile ("rootless\\a.fxb")));
}
