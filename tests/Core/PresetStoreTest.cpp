/*
 * Tests the preset store against the real home folder: making the nested preset root, judging
 * typed names, adding the preset ending, resolving save and rename targets, and the edit request
 * that is taken once. MakePresetRoot is called before a store is built on its result, because the
 * save and rename checks resolve paths under that root. Each name is judged twice, by NameRefusal
 * for the message and by IsAcceptableName for the yes or no, and the two must agree on every case.
 */
#include "Core/PresetStore.h"

#include <gtest/gtest.h>

namespace
{
// Every path in these tests hangs off the home folder as JUCE reports it, and nothing made here is
// removed afterwards.
juce::File Home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace

TEST (PresetStore, MakesTheMissingLevelsOfThePresetRootAndKeepsExistingOnes)
{
    const auto documents = Home().getChildFile ("Documents");
    const auto maker = documents.getChildFile ("Brenkow Tonwerkstatt");
    // The maker folder exists and holds a file before the root is made, so the test can show that
    // an existing level is reused rather than replaced.
    maker.createDirectory();
    maker.getChildFile ("notes.txt").replaceWithText ("kept");

    // Only the Presets and Klangwolkendecke levels are missing here, and both must be created
    // under the existing maker folder.
    const auto root = PresetStore::MakePresetRoot (documents, "Klangwolkendecke");
    EXPECT_EQ (root, documents.getChildFile ("Brenkow Tonwerkstatt/Presets/Klangwolkendecke"));
    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (maker.getChildFile ("notes.txt").loadFileAsString(), "kept");

    root.getChildFile ("a.fxb").replaceWithText ("preset");
    // A second call on an existing root returns the same path and must not empty it, as the preset
    // file written into it shows.
    EXPECT_EQ (PresetStore::MakePresetRoot (documents, "Klangwolkendecke"), root);
    EXPECT_EQ (root.getChildFile ("a.fxb").loadFileAsString(), "preset");
}

TEST (PresetStore, RefusesNamesThatCouldLeaveTheFolderOrThatSystemsRejectAndSaysWhy)
{
    const char* const characters = "Not allowed: / \\ < > : \" | ? *";
    const char* const device = "Windows reserves this name.";
    // Each refused name is paired with the exact message the store gives, so the message texts are
    // part of what is tested.
    const struct
    {
        juce::String name;
        const char* reason;
    } refused[] = {
        { "", "Please type a name." },
        { ".", "\".\" and \"..\" cannot be names." },
        { "..", "\".\" and \"..\" cannot be names." },
        { "a/b", characters },
        { "a\\b", characters },
        { "../up", characters },
        { "..\\up", characters },
        { "/abs", characters },
        { "a<b", characters },
        { "a>b", characters },
        { "a:b", characters },
        { "a\"b", characters },
        { "a|b", characters },
        { "a?b", characters },
        { "a*b", characters },
        { "tab\there", "Not allowed: control characters." },
        { juce::String ("bell") + juce::String::charToString (7), "Not allowed: control characters." },
        { juce::String ("del") + juce::String::charToString (0x7f), "Not allowed: control characters." },
        { juce::String::repeatedString ("a", 256), "This name is too long." },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa4"), 128), "This name is too long." },
        // The names of Windows devices, in any case, with an extension, trailing blanks or dots.
        { "CON", device },
        { "prn", device },
        { "Aux", device },
        { "nul", device },
        { "COM1", device },
        { "com9", device },
        { "LPT1", device },
        { "lpt9", device },
        { "con.txt", device },
        { "NUL.fxb", device },
        { "com1.tar.gz", device },
        { "aux.", device },
        { "CON...", device },
        { "nul ", device },
        { "lpt3 .fxb", device },
    };
    for (const auto& c : refused)
    {
        // Quoted, so that an empty name or one with control characters is still visible in a
        // failure.
        SCOPED_TRACE (c.name.quoted());
        EXPECT_EQ (PresetStore::NameRefusal (c.name), c.reason);
        EXPECT_FALSE (PresetStore::IsAcceptableName (c.name));
    }

    // The 255-character name here, against the 256-byte refusals above where 128 two-byte
    // characters count as 256, puts the limit at 255 bytes rather than 255 characters; two dots
    // inside a name and a leading dot are allowed.
    const juce::String accepted[] = {
        "Hall",
        "Pad..wide",
        ".hidden",
        "a.fxb.old",
        juce::CharPointer_UTF8 ("Gro\xc3\x9f \xe2\x80\x93 Halle"),
        juce::String::repeatedString ("a", 255),
        // Near the device names, but none of them.
        "CONSOLE",
        "console.fxb",
        "nul-1",
        "AUX1",
        "COM0",
        "COM10",
        "LPT",
        "lpt0.fxb",
        "PRNx",
        "my con",
        ".con",
    };
    for (const auto& name : accepted)
    {
        SCOPED_TRACE (name.quoted());
        // An empty refusal is the store's yes, and IsAcceptableName must agree with it.
        EXPECT_EQ (PresetStore::NameRefusal (name), "");
        EXPECT_TRUE (PresetStore::IsAcceptableName (name));
    }
}

TEST (PresetStore, AppendsThePresetEndingUnlessTheNameEndsWithIt)
{
    // The ending is matched without regard to case and only at the very end: "Hall.FXB" is kept,
    // while "a.fxb.old" and the bare "fxb" still get ".fxb" added.
    const struct
    {
        const char* typed;
        const char* saved;
    } cases[] = {
        { "Hall", "Hall.fxb" },
        { "Hall.fxb", "Hall.fxb" },
        { "Hall.FXB", "Hall.FXB" },
        { "a.fxb.old", "a.fxb.old.fxb" },
        { "fxb", "fxb.fxb" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (PresetStore::PresetFileName (c.typed), c.saved);
    }
}

TEST (PresetStore, WritesNothingOutsideTheRootCheckedOnTheResolvedPath)
{
    const auto root = PresetStore::MakePresetRoot (Home().getChildFile ("Documents"), "Klangwolkendecke");
    const auto outside = Home().getChildFile ("outside");
    outside.createDirectory();
    root.getChildFile ("Bank").createDirectory();
    // The escape link sits inside the root but points to the outside folder, so a check on the
    // path text alone would pass while the resolved path lies outside.
    outside.createSymbolicLink (root.getChildFile ("escape"), false);

    PresetStore store (root);
    EXPECT_EQ (store.SaveTarget ("Hall").file, root.getChildFile ("Hall.fxb"));
    EXPECT_EQ (store.SaveTarget ("Hall").refusal, "");
    EXPECT_FALSE (store.SaveTarget ("../Hall").file.has_value());
    EXPECT_FALSE (store.SaveTarget ("").file.has_value());
    // The device check applies to the saved name as well, so the typed name gets the same refusal
    // as in the table above.
    EXPECT_FALSE (store.SaveTarget ("con").file.has_value());                        // saved as "con.fxb"
    // The typed name alone, 252 bytes, would pass; the refusal comes from the length of the saved
    // name once ".fxb" is added.
    const auto tooLong = store.SaveTarget (juce::String::repeatedString ("a", 252)); // 256 bytes with the ending
    EXPECT_FALSE (tooLong.file.has_value());
    EXPECT_EQ (tooLong.refusal, "This name is too long.");

    // currentFolder is where save targets are made, and it is checked against the root on each
    // call.
    store.currentFolder = root.getChildFile ("Bank");
    EXPECT_EQ (store.SaveTarget ("Hall").file, root.getChildFile ("Bank/Hall.fxb"));
    // Through the link this folder resolves to outside, so it gets the outside-root message
    // although its path text lies under the root.
    store.currentFolder = root.getChildFile ("escape");
    EXPECT_FALSE (store.SaveTarget ("Hall").file.has_value());
    EXPECT_EQ (store.SaveTarget ("Hall").refusal, PresetStore::outsideRootRefusal);
    store.currentFolder = outside;
    EXPECT_FALSE (store.SaveTarget ("Hall").file.has_value());

    // A rename takes the typed name as it is: "b" gives a file named b, with no ending added.
    EXPECT_EQ (store.RenameTarget (root.getChildFile ("a.fxb"), "b").file, root.getChildFile ("b"));
    EXPECT_FALSE (store.RenameTarget (root.getChildFile ("a.fxb"), "..").file.has_value());
    EXPECT_FALSE (store.RenameTarget (root.getChildFile ("a.fxb"), "LPT1.fxb").file.has_value());
    // The file to rename is itself reached through the escape link, so the resolved source lies
    // outside the root and is refused.
    EXPECT_FALSE (store.RenameTarget (root.getChildFile ("escape/a.fxb"), "b.fxb").file.has_value());
    // Bank already exists as a folder beside a.fxb, so the name is refused as taken; the check
    // covers folders as well as files.
    const auto taken = store.RenameTarget (root.getChildFile ("a.fxb"), "Bank");
    EXPECT_FALSE (taken.file.has_value());
    EXPECT_EQ (taken.refusal, PresetStore::takenNameRefusal);
}

TEST (PresetStore, EditRequestsWorkForAnyLevelAndRow)
{
    PresetStore store (Home());
    store.RequestEdit (4, 120);
    // A request matches only when both numbers agree: a wrong first or second number leaves it
    // pending, and the right pair clears it, so a second take fails.
    EXPECT_FALSE (store.TakeEditRequest (4, 12));
    EXPECT_FALSE (store.TakeEditRequest (3, 120));
    EXPECT_TRUE (store.TakeEditRequest (4, 120));
    EXPECT_FALSE (store.TakeEditRequest (4, 120));
}
