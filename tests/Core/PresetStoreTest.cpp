#include "Core/PresetStore.h"

#include <gtest/gtest.h>

namespace
{
juce::File Home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace

TEST (PresetStore, MakesTheMissingLevelsOfThePresetRootAndKeepsExistingOnes)
{
    const auto documents = Home().getChildFile ("Documents");
    const auto maker = documents.getChildFile ("Brenkow Tonwerkstatt");
    maker.createDirectory();
    maker.getChildFile ("notes.txt").replaceWithText ("kept");

    const auto root = PresetStore::MakePresetRoot (documents, "Klangwolkendecke");
    EXPECT_EQ (root, documents.getChildFile ("Brenkow Tonwerkstatt/Presets/Klangwolkendecke"));
    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (maker.getChildFile ("notes.txt").loadFileAsString(), "kept");

    root.getChildFile ("a.fxb").replaceWithText ("preset");
    EXPECT_EQ (PresetStore::MakePresetRoot (documents, "Klangwolkendecke"), root);
    EXPECT_EQ (root.getChildFile ("a.fxb").loadFileAsString(), "preset");
}

TEST (PresetStore, RefusesNamesThatCouldLeaveTheFolderOrThatSystemsReject)
{
    const juce::String refused[] = {
        "", ".", "..", "a/b", "a\\b", "../up", "..\\up", "/abs",
        juce::String ("tab\there"), juce::String ("bell") + juce::String::charToString (7), juce::String ("del") + juce::String::charToString (0x7f),
        "a<b", "a>b", "a:b", "a\"b", "a|b", "a?b", "a*b",
        juce::String::repeatedString ("a", 256), juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa4"), 128),
    };
    for (const auto& name : refused)
    {
        SCOPED_TRACE (name.quoted());
        EXPECT_FALSE (PresetStore::IsAcceptableName (name));
    }

    const juce::String accepted[] = {
        "Hall", "Pad..wide", ".hidden", "a.fxb.old", juce::CharPointer_UTF8 ("Gro\xc3\x9f \xe2\x80\x93 Halle"),
        juce::String::repeatedString ("a", 255),
    };
    for (const auto& name : accepted)
    {
        SCOPED_TRACE (name.quoted());
        EXPECT_TRUE (PresetStore::IsAcceptableName (name));
    }
}

TEST (PresetStore, AppendsThePresetEndingUnlessTheNameEndsWithIt)
{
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
    outside.createSymbolicLink (root.getChildFile ("escape"), false);

    PresetStore store (root);
    EXPECT_EQ (store.SaveTarget ("Hall"), root.getChildFile ("Hall.fxb"));
    EXPECT_FALSE (store.SaveTarget ("../Hall").has_value());
    EXPECT_FALSE (store.SaveTarget ("").has_value());
    EXPECT_FALSE (store.SaveTarget (juce::String::repeatedString ("a", 252)).has_value()); // 256 bytes with the ending

    store.currentFolder = root.getChildFile ("Bank");
    EXPECT_EQ (store.SaveTarget ("Hall"), root.getChildFile ("Bank/Hall.fxb"));
    store.currentFolder = root.getChildFile ("escape");
    EXPECT_FALSE (store.SaveTarget ("Hall").has_value());
    store.currentFolder = outside;
    EXPECT_FALSE (store.SaveTarget ("Hall").has_value());

    EXPECT_EQ (store.RenameTarget (root.getChildFile ("a.fxb"), "b"), root.getChildFile ("b"));
    EXPECT_FALSE (store.RenameTarget (root.getChildFile ("a.fxb"), "..").has_value());
    EXPECT_FALSE (store.RenameTarget (root.getChildFile ("escape/a.fxb"), "b.fxb").has_value());
}

TEST (PresetStore, EditRequestsWorkForAnyLevelAndRow)
{
    PresetStore store (Home());
    store.RequestEdit (4, 120);
    EXPECT_FALSE (store.TakeEditRequest (4, 12));
    EXPECT_FALSE (store.TakeEditRequest (3, 120));
    EXPECT_TRUE (store.TakeEditRequest (4, 120));
    EXPECT_FALSE (store.TakeEditRequest (4, 120));
}
