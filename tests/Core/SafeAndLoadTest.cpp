/*
 * Tests SafeAndLoad, which keeps each instance's settings files in its own numbered folder under
 * the maker's local data folder and reads the GUI settings into GlobalData. The Instance helper
 * wires a profile, a GlobalData and a SafeAndLoad together, makes instance 1 the master, and sends
 * each GUI settings change made in the data to a write of the GuiSettings file. So setting values
 * on one instance writes the file, and a second instance built afterwards can read them back.
 * Loading takes damaged text field by field, leaves a sound file byte for byte as it was, and
 * reports failures as negative codes and log lines.
 */
#include "Core/SafeAndLoad.h"

#include "Core/GlobalData.h"
#include "Core/WriteLog.h"
#include "Platform/FileSystem.h"
#include "Platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The members are built in the order they are declared, which matters because data needs the
// profile and files needs both.
struct Instance
{
    std::shared_ptr<const ProductProfile> profile = std::make_shared<KlangwolkendeckeProfile>();
    GlobalData data { profile };
    SafeAndLoad files { &data, profile.get() };

    // Instance 1 is the master; any other number makes a slave with its own folder.
    explicit Instance (int number = 1)
    {
        data.isMaster = number == 1;
        data.instanceNumber = number;
        // Each GUI settings change in the data is passed to SafeFiles with first argument 1 and
        // the name GuiSettings, so it lands in this instance's folder.
        data.SetGuiSettingsWriter ([this] (const std::string& text) { files.SafeFiles (1, "GuiSettings", text); });
    }

    juce::File Folder() const { return files.SettingsFolder(); }
};

juce::File ProductFolder()
{
    // The instance folders are numbered children of this folder.
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt").getChildFile ("Klangwolkendecke");
}

juce::String TodaysLog()
{
    // The log lies in the product folder under the name LogFileName gives.
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke").getChildFile (juce::String (LogFileName())).loadFileAsString();
}
} // namespace

TEST (SafeAndLoad, CreatesTheFoldersOnFirstStartAndKeepsDefaults)
{
    Instance master;
    // With no file yet the load gives -5, but it still makes folder 1 and keeps the defaults of
    // size 0.1 and 30 frames per second.
    EXPECT_EQ (master.files.LoadNebelhornGuiSettings(), -5);
    EXPECT_TRUE (ProductFolder().getChildFile ("1").isDirectory());
    EXPECT_FLOAT_EQ (master.data.guiSize, 0.1f);
    EXPECT_EQ (master.data.fps, 30);
}

TEST (SafeAndLoad, KeepsEveryInstanceInItsOwnFolder)
{
    Instance master, third (3);
    // The master writes into folder 1 and instance 3 into folder 3, so neither address overwrites
    // the other.
    EXPECT_EQ (master.files.SafeFiles (1, "IP", "127.0.0.2"), 1);
    EXPECT_EQ (third.files.SafeFiles (1, "IP", "127.0.0.3"), 1);

    EXPECT_EQ (ProductFolder().getChildFile ("1/IP.txt").loadFileAsString(), "127.0.0.2");
    EXPECT_EQ (ProductFolder().getChildFile ("3/IP.txt").loadFileAsString(), "127.0.0.3");
}

TEST (SafeAndLoad, ReadsBackWhatItWrote)
{
    Instance writer;
    writer.data.SetSerial ("ABC");
    writer.data.SetFps (60);
    writer.data.zeroPreset = false;
    writer.data.knobResolution = 10.0f;
    // The two plain assignments above trigger no write of their own; they reach the file through
    // the write this setter causes, which the reader then sees.
    writer.data.SetGuiSize (0.5f);

    Instance reader;
    EXPECT_EQ (reader.files.LoadNebelhornGuiSettings(), 1);
    EXPECT_FLOAT_EQ (reader.data.guiSize, 0.5f);
    EXPECT_FLOAT_EQ (reader.data.knobResolution, 10.0f);
    EXPECT_EQ (reader.data.GetSerial(), "ABC");
    EXPECT_EQ (reader.data.fps, 60);
    // The period is 1000 / 60 = 16 ms with integer division.
    EXPECT_EQ (reader.data.framePeriodMs, 16);
    EXPECT_FALSE (reader.data.zeroPreset);
    // Both flags are set by the load, since the values read differ from the defaults the reader
    // started with.
    EXPECT_TRUE (reader.data.guiSettingsDirty.IsSet());
    EXPECT_TRUE (reader.data.knobResolutionChanged.IsSet());
}

TEST (SafeAndLoad, ReadsDamagedSettingsAsFarAsTheyGo)
{
    const struct
    {
        const char* text;
        float size;
        float resolution;
        const char* serial;
        int fps;
        bool zeroPreset;
        // Across these cases dirty is set only where a frame rate other than 30 is read; a rate of
        // 0 or text that is not a number leaves it clear and keeps 30.
        bool dirty;
    } cases[] = {
        { "Size = 2;\r\nKnob Resolution = 5;\r\nSerial = S;\r\n", 2.0f, 5.0f, "S", 30, true, false },                                // no FPS value
        { "Size = 1;\r\nKnob Resolution = 1;\r\nSerial = S;\r\nFPS = 0;\r\nZeroPreset = x;\r\n", 1.0f, 1.0f, "S", 30, true, false }, // a rate without period is ignored
        { "Size = abc;\r\nKnob Resolution = -4;\r\nSerial = ;\r\nFPS = fast;\r\nZeroPreset = 0;\r\n", 0.1f, 0.0f, "", 30, false, false },
        { "Size = 1;\r\nKnob Resolution = 1;\r\nSerial = S;\r\nFPS = 60;\r\n", 1.0f, 1.0f, "S", 60, true, true },
        { "Size = 1e30;\r\nKnob Resolution = 99999;\r\n", 5.0f, 1000.0f, "", 30, true, false }, // beyond what the editor shows
        { ";;;;;", 0.1f, 0.0f, "", 30, true, false },                                           // no "=" at all
        { "Size =", 0.1f, 0.0f, "", 30, true, false },                                          // "=" last, no ";"
        { "\xff\xfe\x00garbage", 0.1f, 0.0f, "", 30, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Instance instance;
        instance.Folder().createDirectory();
        // Written as given, with no Unicode header and no line-ending conversion, so the \r\n and
        // the raw bytes reach the loader unchanged.
        instance.Folder().getChildFile ("GuiSettings.txt").replaceWithText (c.text, false, false, nullptr);

        // Even text with no usable value loads with 1; the bad fields keep their defaults, and the
        // out-of-range ones are limited, so 1e30 gives 5 and 99999 gives 1000.
        EXPECT_EQ (instance.files.LoadNebelhornGuiSettings(), 1);
        EXPECT_FLOAT_EQ (instance.data.guiSize, c.size);
        EXPECT_FLOAT_EQ (instance.data.knobResolution, c.resolution);
        EXPECT_EQ (instance.data.GetSerial(), c.serial);
        EXPECT_EQ (instance.data.fps, c.fps);
        // For the default rate this is 1000 / 30 = 33 ms.
        EXPECT_EQ (instance.data.framePeriodMs, 1000 / c.fps);
        EXPECT_EQ (instance.data.zeroPreset, c.zeroPreset);
        EXPECT_EQ (instance.data.guiSettingsDirty.IsSet(), c.dirty);
        // Removed so that the next case starts with a fresh folder and no file.
        instance.Folder().deleteRecursively();
    }
}

TEST (SafeAndLoad, LeavesASoundSettingsFileAsItIs)
{
    // Start-up reads the file; it writes nothing unless it had to repair a value.
    const char* texts[] = {
        "Size = 0.5;\r\nKnob Resolution = 10;\r\nSerial = ABC;\r\nFPS = 60;\r\nZeroPreset = 0;\r\nMonoMode = 0;\r\n",
        "Size = 2;\r\nKnob Resolution = 0;\r\nSerial = ;\r\nFPS = 7;\r\nZeroPreset = 1;\r\nMonoMode = 1;\r\n",
        "Size = 0.50;\nKnob Resolution = 1000;\nSerial = KWD0012345;\nFPS = 120;\nZeroPreset = 1;\n",
    };
    // Rates of 7 and 120 are kept as read, so loading accepts values beyond the usual choices.
    const int fps[] = { 60, 7, 120 };
    for (size_t i = 0; i < std::size (texts); ++i)
    {
        SCOPED_TRACE (texts[i]);
        Instance instance;
        const auto file = instance.Folder().getChildFile ("GuiSettings.txt");
        instance.Folder().createDirectory();
        // Raw bytes, so the comparison below is exact; the third text, with bare \n, "0.50" and no
        // MonoMode line, must also stay untouched.
        file.replaceWithData (texts[i], std::strlen (texts[i]));

        EXPECT_EQ (instance.files.LoadNebelhornGuiSettings(), 1);
        EXPECT_EQ (instance.data.fps, fps[i]);
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after.toString(), juce::String (texts[i]));
        // The size check catches extra bytes that a text comparison could hide.
        EXPECT_EQ (after.getSize(), std::strlen (texts[i]));
        instance.Folder().deleteRecursively();
    }
}

TEST (SafeAndLoad, RepairsADamagedFileInOneWriteThatKeepsTheFrameRate)
{
    Instance instance;
    const auto file = instance.Folder().getChildFile ("GuiSettings.txt");
    instance.Folder().createDirectory();
    file.replaceWithText ("Size = abc;\r\nKnob Resolution = 5;\r\nSerial = S;\r\nFPS = 60;\r\nZeroPreset = 0;\r\n", false, false, nullptr);

    EXPECT_EQ (instance.files.LoadNebelhornGuiSettings(), 1);
    // Only the bad size becomes 0.1, and the missing MonoMode line is added in the same single
    // write, which keeps FPS = 60.
    EXPECT_EQ (file.loadFileAsString(), "Size = 0.1;\r\nKnob Resolution = 5;\r\nSerial = S;\r\nFPS = 60;\r\nZeroPreset = 0;\r\nMonoMode = 0;\r\n");
    EXPECT_EQ (instance.data.fps, 60);
}

TEST (SafeAndLoad, LeavesAFileTheUserMadeReadOnlyAsItIs)
{
    // Judged by the file's permission bits: run as root, the write would succeed.
    Instance instance;
    const auto file = instance.Folder().getChildFile ("GuiSettings.txt");
    instance.Folder().createDirectory();
    const juce::String damaged ("Size = abc;\r\nKnob Resolution = 5;\r\nSerial = S;\r\nFPS = 60;\r\nZeroPreset = 0;\r\n");
    file.replaceWithText (damaged, false, false, nullptr);
    // The read-only bit is set so the load's repair write must fail.
    ASSERT_TRUE (file.setReadOnly (true));

    EXPECT_EQ (instance.files.LoadNebelhornGuiSettings(), 1);
    EXPECT_FLOAT_EQ (instance.data.guiSize, 0.1f); // repaired in memory
    EXPECT_EQ (instance.data.fps, 60);
    // A later explicit write is refused the same way.
    EXPECT_EQ (instance.files.SafeFiles (1, "GuiSettings", "Size = 1;"), SafeAndLoad::fileNotWritten);

    EXPECT_EQ (file.loadFileAsString(), damaged);
    EXPECT_TRUE (FileSystem::IsWriteProtected (file));
    // The log names the path and the read-only reason, with LoadFiles as the source.
    EXPECT_TRUE (TodaysLog().contains ("117:::Could not write " + file.getFullPathName() + ": the file is read-only:::LoadFiles:::")) << TodaysLog();
    file.setReadOnly (false);
}

TEST (SafeAndLoad, ReadsValuesAsWholeCharacters)
{
    // A character of two bytes right after "=" is skipped whole, as the blank
    // it stands for would be; the value must not start inside it.
    Instance instance;
    instance.Folder().createDirectory();
    // The two bytes after "=" form one character, which is skipped as a whole, leaving "BC".
    const std::string text = "Size = 1;\r\nKnob Resolution = 1;\r\nSerial =\xc3\xa4"
                             "BC;\r\n";
    instance.Folder().getChildFile ("GuiSettings.txt").replaceWithData (text.data(), text.size());
    EXPECT_EQ (instance.files.LoadNebelhornGuiSettings(), 1);
    EXPECT_EQ (instance.data.GetSerial(), "BC");
}

TEST (SafeAndLoad, WritesTextThatIsNotUtf8WithoutLosingIt)
{
    // A device may send a serial that is no UTF-8; its bytes are kept as
    // Windows-1252 characters instead of cutting the file short.
    Instance instance;
    EXPECT_EQ (instance.files.SafeFiles (1, "GuiSettings", "Serial = \xf0"
                                                           "A;\r\n"),
               1);
    // The lone byte becomes a two-byte UTF-8 character, and the rest of the text follows it
    // intact.
    EXPECT_EQ (instance.Folder().getChildFile ("GuiSettings.txt").loadFileAsString(), juce::CharPointer_UTF8 ("Serial = \xc3\xb0"
                                                                                                              "A;\r\n"));
}

TEST (SafeAndLoad, PassesTheStoredAddressOnUnchanged)
{
    Instance instance;
    instance.data.SetIp ("127.0.0.9");
    // Neither a missing file nor an empty one gives a result other than 0, and in both cases the
    // stored address stays.
    EXPECT_EQ (instance.files.LoadFiles (1), 0); // no file yet

    instance.Folder().getChildFile ("IP.txt").replaceWithText ("", false, false, nullptr);
    EXPECT_EQ (instance.files.LoadFiles (1), 0);
    EXPECT_EQ (instance.data.GetIp(), "127.0.0.9");

    instance.Folder().getChildFile ("IP.txt").replaceWithText ("127.0.0.2\r\n", false, false, nullptr);
    EXPECT_EQ (instance.files.LoadFiles (1), 1);
    // A non-empty file gives 1, and its content is taken as it is, line ending included.
    EXPECT_EQ (instance.data.GetIp(), "127.0.0.2\r\n");
}

TEST (SafeAndLoad, ReportsAndLogsWhatItCouldNotWrite)
{
    // A file where the maker folder belongs: the folder cannot be created.
    {
        Instance instance;
        UserFolders::LocalAppData().createDirectory();
        // Two levels above the instance folder is the maker folder, which is replaced here by a
        // file.
        instance.Folder().getParentDirectory().getParentDirectory().replaceWithText ("in the way");
        // Saving reports -4 and both loads report -3 when the maker folder cannot be made.
        EXPECT_EQ (instance.files.SafeFiles (1, "IP", "127.0.0.2"), -4);
        EXPECT_EQ (instance.files.LoadFiles (1), -3);
        EXPECT_EQ (instance.files.LoadNebelhornGuiSettings(), -3);
        instance.Folder().getParentDirectory().getParentDirectory().deleteFile();
    }
    EXPECT_TRUE (TodaysLog().isEmpty()); // the log folder was in the way too

    // A slave's instance folder that cannot be created.
    {
        Instance slave (2);
        slave.Folder().getParentDirectory().createDirectory();
        // Only the slave's own folder is blocked, so the maker and product folders exist and the
        // log can be written.
        slave.Folder().replaceWithText ("in the way");
        EXPECT_EQ (slave.files.SafeFiles (1, "IP", "127.0.0.2"), -5);
        EXPECT_TRUE (TodaysLog().contains ("115:::Error on create the Slave Number : 2folder:::LoadFiles:::208:::"));
    }

    // The file itself cannot be written: a folder stands in its place.
    {
        Instance instance;
        // A folder with content sits where the file belongs, so it cannot be replaced by a file.
        instance.Folder().getChildFile ("GuiSettings.txt/keep").createDirectory();
        EXPECT_EQ (instance.files.SafeFiles (1, "GuiSettings", "Size = 1;"), SafeAndLoad::fileNotWritten);
        EXPECT_TRUE (TodaysLog().contains ("116:::Could not write "));
    }
}
