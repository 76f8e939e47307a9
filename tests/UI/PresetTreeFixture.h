#pragma once

#include "Core/PresetStore.h"
#include "Platform/FileSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

/** A preset root in the test's temporary HOME, and helpers to fill it. */
class PresetTreeFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents");
        root = PresetStore::MakePresetRoot (documents, "Klangwolkendecke");
    }

    /** Writes a preset file with this text below the root. */
    juce::File Preset (const juce::String& relativePath, const juce::String& text = "preset")
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    juce::File Folder (const juce::String& relativePath)
    {
        const auto folder = root.getChildFile (relativePath);
        folder.createDirectory();
        return folder;
    }

    /** Fills a folder with 150 entries: "Bank 1" to "Bank 110" and "Preset 1.fxb"
        to "Preset 40.fxb", made in an order that is not the listing order. */
    void Fill150 (const juce::File& folder)
    {
        for (int i = 150; i >= 1; --i)
            if (i <= 110)
                folder.getChildFile ("Bank " + juce::String (i)).createDirectory();
            else
                folder.getChildFile ("Preset " + juce::String (i - 110) + ".fxb").replaceWithText ("preset");
    }

    /** The folder's entries as the browser lists them. */
    static PresetList ListOf (const juce::File& folder)
    {
        PresetList entries;
        for (const auto& entry : FileSystem::ListFolder (folder))
            entries.push_back ({ entry.name, folder.getChildFile (entry.name), entry.isFolder });
        return entries;
    }

    /** The names in a folder, "d " before folders and "f " before files. */
    static juce::String NamesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry : ListOf (folder))
            names.add ((entry.isFolder ? "d " : "f ") + entry.name);
        return names.joinIntoString ("|");
    }

    juce::File documents;
    juce::File root;
};
