#include "SafeAndLoad.h"

#include "Conversions.h"
#include "GlobalData.h"
#include "Platform/FileSystem.h"
#include "Platform/UserFolders.h"
#include "WriteLog.h"

#include <algorithm>

namespace
{
// What a failing folder level logs and returns.
struct Failure
{
    int code;
    int line;
    int result;
};

struct LevelFailures
{
    Failure noAccess, notCreated;
};

// Rows: maker, product, "1", instance number. Columns: the three operations.
const LevelFailures safeFailures[] = {
    { { 111, 139, -1 }, { 114, 145, -4 } },
    { { 112, 158, -2 }, { 115, 164, -5 } },
    { { 112, 180, -2 }, { 115, 186, -5 } },
    { { 112, 202, -2 }, { 115, 208, -5 } },
};
const LevelFailures loadFailures[] = {
    { { 101, 347, -1 }, { 103, 353, -3 } },
    { { 102, 366, -2 }, { 104, 372, -4 } },
    { { 112, 388, -2 }, { 115, 394, -5 } },
    { { 112, 410, -2 }, { 115, 416, -5 } },
};
const LevelFailures loadGuiFailures[] = {
    { { 101, 689, -1 }, { 103, 695, -3 } },
    { { 102, 708, -2 }, { 104, 714, -4 } },
    { { 112, 730, -2 }, { 115, 736, -5 } },
    { { 112, 752, -2 }, { 115, 758, -5 } },
};

enum Level
{
    maker,
    product,
    master,
    slave
};

juce::String NoAccessMessage (Level level, const juce::String& instance)
{
    switch (level)
    {
        case maker:
            return juce::CharPointer_UTF8 ("Keine Zugriffsrechte f\xc3\xbcr das Erstellen des Firmen Ordners im APPData Ordner");
        case product:
        case master:
            return juce::CharPointer_UTF8 ("Keine Zugriffsrechte f\xc3\xbcr das Erstellen des Ger\xc3\xa4te Ordners im APPData Ordner");
        case slave:
            break;
    }
    return "No Access rights to create the Slave Number : " + instance + "folder";
}

juce::String NotCreatedMessage (Level level, bool safeOperation, const juce::String& instance)
{
    switch (level)
    {
        case maker:
            // The write operation's text has always said "Ordern".
            return safeOperation ? "Fehler beim Erstellen des Firmen Ordners im APPData Ordern"
                                 : "Fehler beim Erstellen des Firmen Ordners im APPData Ordner";
        case product:
        case master:
            return juce::CharPointer_UTF8 ("Fehler beim Erstellen des Ger\xc3\xa4te Ordners im APPData Ordner");
        case slave:
            break;
    }
    return "Error on create the Slave Number : " + instance + "folder";
}

// One value of the settings text: from two characters after the first "=" up to
// the first ";". A damaged value (no "=" before its ";") reads as empty. The text
// is UTF-8, so a character of several bytes after the "=" is skipped whole: a
// value must not start inside a character.
std::string TakeValue (std::string& remaining)
{
    const auto semicolon = remaining.find (';');
    if (semicolon == std::string::npos)
        return {};

    const auto equals = remaining.find ('=');
    std::string value;
    if (equals != std::string::npos && equals < semicolon)
    {
        auto start = equals + 2;
        while (start < semicolon && (static_cast<unsigned char> (remaining[start]) & 0xc0) == 0x80)
            ++start;
        if (start <= semicolon)
            value = remaining.substr (start, semicolon - start);
    }

    remaining = remaining.substr (semicolon + 1);
    return value;
}
} // namespace

SafeAndLoad::SafeAndLoad (GlobalData* globalDataToUse, const ProductProfile* profileToUse)
    : globalData (globalDataToUse),
      profile (profileToUse)
{
}

std::function<void (const std::string&)> SafeAndLoad::GuiSettingsWriterFor (std::weak_ptr<SafeAndLoad> settings)
{
    return [settings] (const std::string& text) {
        if (const auto files = settings.lock())
            files->SafeFiles (1, "GuiSettings", text);
    };
}

juce::File SafeAndLoad::SettingsFolder() const
{
    const auto base = UserFolders::LocalAppData();
    if (base == juce::File())
        return {};

    const auto instance = globalData->isMaster ? juce::String ("1") : juce::String (globalData->instanceNumber.load());
    return base.getChildFile (juce::String (profile->makerName))
        .getChildFile (juce::String (profile->productName))
        .getChildFile (instance);
}

int SafeAndLoad::FindFolder (Operation operation, juce::File& folder) const
{
    const auto full = SettingsFolder();
    if (full == juce::File())
        return 1;

    const auto* failures = operation == Operation::safe   ? safeFailures
                           : operation == Operation::load ? loadFailures
                                                          : loadGuiFailures;
    const auto instanceText = juce::String (globalData->instanceNumber.load());
    const Level instanceLevel = globalData->isMaster ? master : slave;
    const juce::File levels[] = { full.getParentDirectory().getParentDirectory(), full.getParentDirectory(), full };
    const Level levelNames[] = { maker, product, instanceLevel };

    for (size_t i = 0; i < std::size (levels); ++i)
    {
        if (levels[i].isDirectory())
            continue;

        const auto level = levelNames[i];
        const auto& failure = failures[level];

        if (! levels[i].hasWriteAccess())
        {
            WriteLog (failure.noAccess.code, NoAccessMessage (level, instanceText), "LoadFiles", failure.noAccess.line, profile->productName);
            return failure.noAccess.result;
        }

        if (levels[i].createDirectory().failed())
        {
            WriteLog (failure.notCreated.code, NotCreatedMessage (level, operation == Operation::safe, instanceText), "LoadFiles", failure.notCreated.line, profile->productName);
            return failure.notCreated.result;
        }
    }

    folder = full;
    return 1;
}

int SafeAndLoad::SafeFiles (int, const std::string& name, const std::string& content)
{
    juce::File folder;
    const auto found = FindFolder (Operation::safe, folder);
    if (found != 1 || folder == juce::File())
        return found;

    // Written to a temporary file and renamed only once complete, so a reader never sees half a
    // file and a full disk leaves the old one. A folder in the file's place is never replaced
    // (the system's replace call may take it away with everything in it).
    const auto file = folder.getChildFile (juce::String (name) + ".txt");

    // A file the user made read-only stays as it is (the rename would replace it
    // all the same); the instance goes on with the values it holds in memory.
    if (FileSystem::IsWriteProtected (file))
    {
        WriteLog (117, "Could not write " + file.getFullPathName() + ": the file is read-only", "LoadFiles", __LINE__, profile->productName);
        return fileNotWritten;
    }
    const auto text = TextFromBytes (content);
    const auto written = FileSystem::ReplaceContent (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (written.result != FileSystem::Result::done)
    {
        WriteLog (116, "Could not write " + file.getFullPathName() + ": " + written.reason, "LoadFiles", __LINE__, profile->productName);
        return fileNotWritten;
    }
    return 1;
}

int SafeAndLoad::LoadFiles (int)
{
    juce::File folder;
    const auto found = FindFolder (Operation::load, folder);
    if (found != 1 || folder == juce::File())
        return found;

    const auto file = folder.getChildFile ("IP.txt");
    if (! file.existsAsFile())
        return 0;

    const auto text = file.loadFileAsString().toStdString();
    if (text.empty())
        return 0;

    globalData->SetIp (text);
    return 1;
}

int SafeAndLoad::LoadNebelhornGuiSettings()
{
    juce::File folder;
    const auto found = FindFolder (Operation::loadGui, folder);
    if (found != 1 || folder == juce::File())
        return found;

    const auto file = folder.getChildFile ("GuiSettings.txt");
    if (! file.exists())
        return -5;
    if (file.isDirectory() || file.getSize() == 0)
        return 1;

    ApplyGuiSettings (file.loadFileAsString().toStdString());
    return 1;
}

void SafeAndLoad::ApplyGuiSettings (const std::string& text)
{
    std::string remaining = text;
    std::string values[5];
    for (auto& value : values)
        value = TakeValue (remaining);

    // Every value is taken into memory before anything is written: a setter
    // that saved on its own would write the file before the frame rate had
    // been read, and lose it. The file is written once, and only when a value
    // had to be repaired; a sound file stays as it is, byte for byte.
    bool repaired = false;

    // A damaged size keeps the current one; sizes stay within what the editor can show.
    if (const auto size = ReadLeadingFloat (values[0]))
    {
        globalData->guiSize = std::clamp (*size, 0.0f, 5.0f);
        repaired |= globalData->guiSize != *size;
    }
    else
    {
        repaired = true;
    }

    const auto resolution = ReadLeadingInt (values[1]);
    globalData->knobResolution = (float) std::clamp (resolution.value_or (0), 0, 1000);
    repaired |= ! resolution || globalData->knobResolution != (float) *resolution;

    globalData->RestoreSerial (values[2]);

    globalData->zeroPreset = values[4] != "0";
    repaired |= values[4] != "0" && values[4] != "1";

    // A frame rate of 0 or less has no period; SetFps ignores it.
    const auto fps = ReadLeadingInt (values[3]);
    if (! values[3].empty())
        globalData->SetFps (fps.value_or (0));
    repaired |= ! fps || *fps <= 0;

    globalData->knobResolutionChanged.Raise();

    if (repaired)
        globalData->WriteGuiSettings();
}
