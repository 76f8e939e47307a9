// Every file the plug-in rewrites, on a full disk and through a link: the old file stays whole
// (and the log says why), a link stays a link.
#include "Core/SafeAndLoad.h"

#include "DeviceTestSupport.h"
#include "FullFileSystem.h"
#include "Network/CallHome.h"
#include "Platform/UserFolders.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{
// Checks that each file the plug-in rewrites survives a full disk and a symbolic link. On failure
// the old content and the same inode must remain, no temporary file may be left, and the log must
// give the path and the reason; through a link, the target is rewritten and the link stays. The
// fixture makes the instance the master, routes GUI settings writes through the instance's
// SafeAndLoad, and answers the processor's replace question at once, so a preset save needs no
// dialog. InodeOf uses lstat, so a link is measured itself, and gives 0 when the path cannot be
// read.
ino_t InodeOf (const juce::File& file)
{
    struct stat info
    {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// With "FPS = 0" there is no frame period, so loading repairs it to 30 and rewrites the file, as
// the expected text in the link test shows; this provokes a rewrite without any explicit save.
const char* const damagedSettings = "Size = 2;\r\nKnob Resolution = 5;\r\nSerial = KWD0012345;\r\nFPS = 0;\r\nZeroPreset = 0;\r\nMonoMode = 0;\r\n";
} // namespace

/** A processor for the preset save, and an instance's settings objects for the other files. */
class Rewrite : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        parts.data->isMaster = true;
        // A repair made during loading is written through the fixture's own SafeAndLoad, so it
        // reaches the file under test.
        parts.data->SetGuiSettingsWriter (SafeAndLoad::GuiSettingsWriterFor (parts.settings));
        // The question is finished at once with result 1, so saving over an existing preset
        // carries on to the write without waiting for a user.
        processor->askToReplace = [] (std::unique_ptr<juce::ModalComponentManager::Callback> question) { question->modalStateFinished (1); };
    }

    // Sets the save path in the shared data and runs the save on the message thread, returning the
    // processor's result code.
    int SavePreset (const juce::File& file)
    {
        return onMessageThreadResult ([&] {
            Data().presetSavePath.Set (file.getFullPathName());
            return processor->SafeCustomPreset();
        });
    }

    InstanceParts parts;
    // Declared after parts, so parts is built first and its data and profile exist when this is
    // constructed.
    CallHome callHome { parts.data, parts.profile };
};

TEST_F (Rewrite, AFullDiskLeavesEveryRewrittenFileWholeAndTheLogSaysWhy)
{
    const auto settingsFolder = parts.settings->SettingsFolder();
    const auto stampFile = UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt/Weichbild/UpdateSettings.ini");
    const auto presetFile = UserFolders::Documents().getChildFile ("Presets/Hall.fxb");
    const struct
    {
        const char* label;
        juce::File file;
        juce::String original;
        std::function<void()> rewrite;
        juce::String logged;
    } cases[] = {
        { "the settings, repaired on loading", settingsFolder.getChildFile ("GuiSettings.txt"), damagedSettings, [this] { EXPECT_EQ (parts.settings->LoadNebelhornGuiSettings(), 1); }, "116:::Could not write " },
        { "the device address", settingsFolder.getChildFile ("IP.txt"), "127.0.0.2", [this] { EXPECT_EQ (parts.settings->SafeFiles (1, "IP", "127.0.0.3"), SafeAndLoad::fileNotWritten); }, "116:::Could not write " },
        { "the update stamp", stampFile, "1:::126", [this] { EXPECT_EQ (callHome.SafeFile ("346:::126"), -6); }, "116:::Could not write " },
        { "a preset saved over an older one", presetFile, "<Root><Knob0>0.25</Knob0></Root>", [&] { EXPECT_EQ (SavePreset (presetFile), KlangwolkendeckeProcessor::presetQuestionAsked); }, "120:::Could not write the preset " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh small file system is set up over this case's own folder, so each case fills only
        // the disk that holds its file.
        FullFileSystem disk (c.file.getParentDirectory());
        ASSERT_TRUE (disk.IsMounted());
        ASSERT_TRUE (c.file.replaceWithText (c.original));
        // Taken before the disk is filled: a rewrite that replaced the file with a new one, even
        // with the same text, would show up as a different inode.
        const auto inode = InodeOf (c.file);
        // The original is written while there is still room, so it is whole before the rewrite is
        // tried.
        ASSERT_TRUE (disk.Fill());

        c.rewrite();

        EXPECT_EQ (c.file.loadFileAsString(), c.original);
        EXPECT_EQ (InodeOf (c.file), inode);
        // Two entries are expected, the file itself and the filler that takes up the space.
        EXPECT_EQ (c.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2)
            << "a temporary file was left beside the file and the filler";
        const auto log = LogText ("Klangwolkendecke");
        // Each line has the form code:::message path: reason:::, with the code and message prefix
        // differing between settings files and presets.
        EXPECT_TRUE (log.contains (c.logged + c.file.getFullPathName() + ": No space left on device:::")) << log;
    }
}

TEST_F (Rewrite, ALinkedSettingsFileStaysALinkAndItsTargetIsRepaired)
{
    const auto elsewhere = UserFolders::Documents().getChildFile ("synced/GuiSettings.txt");
    const auto link = parts.settings->SettingsFolder().getChildFile ("GuiSettings.txt");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText (damagedSettings));
    // The settings file in the instance folder is a link to the damaged file elsewhere.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, false));

    EXPECT_EQ (parts.settings->LoadNebelhornGuiSettings(), 1);

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), elsewhere);
    // Only the frame rate changes, from 0 to 30; the other values are written back as they were
    // read.
    EXPECT_EQ (elsewhere.loadFileAsString(), "Size = 2;\r\nKnob Resolution = 5;\r\nSerial = KWD0012345;\r\nFPS = 30;\r\nZeroPreset = 0;\r\nMonoMode = 0;\r\n");

    // The same for the device address, written through the link to where it lives.
    const auto address = UserFolders::Documents().getChildFile ("synced/IP.txt");
    ASSERT_TRUE (address.replaceWithText ("127.0.0.2"));
    ASSERT_TRUE (address.createSymbolicLink (link.getSiblingFile ("IP.txt"), false));
    // A result of 1 means the address was written, here through the link into the target file.
    EXPECT_EQ (parts.settings->SafeFiles (1, "IP", "127.0.0.3"), 1);
    EXPECT_TRUE (link.getSiblingFile ("IP.txt").isSymbolicLink());
    EXPECT_EQ (address.loadFileAsString(), "127.0.0.3");
}
