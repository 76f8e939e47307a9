#include "WriteLog.h"

#include "Platform/UserFolders.h"

#include <mutex>

namespace
{
const char* const makerFolder = "Brenkow Tonwerkstatt";

std::once_flag fileNameOnce;
std::string fileName;
std::mutex appendLock;

std::string TodaysFileName()
{
    // JUCE converts to local time thread-safely on every platform
    return (juce::Time::getCurrentTime().formatted ("%d-%m-%Y") + ".txt").toStdString();
}

const std::string& FixedFileName()
{
    std::call_once (fileNameOnce, [] { fileName = TodaysFileName(); });
    return fileName;
}

juce::String LastPathPart (const char* sourcePath)
{
    const juce::String path (sourcePath == nullptr ? "" : sourcePath);
    const auto afterBackslash = path.fromLastOccurrenceOf ("\\", false, false);
    return afterBackslash.fromLastOccurrenceOf ("/", false, false);
}

juce::File EnsureFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}
} // namespace

void WriteLog (int code, juce::String message, const char* sourcePath, int line, std::string folder)
{
    if (code < -50)
        return;

    const auto& name = FixedFileName();
    const auto base = UserFolders::LocalAppData();
    if (base == juce::File())
        return;

    const auto logFolder = EnsureFolder (EnsureFolder (base.getChildFile (makerFolder)).getChildFile (juce::String (folder)));
    const auto text = juce::String (code) + ":::" + message + ":::" + LastPathPart (sourcePath)
                      + ":::" + juce::String (line) + ":::\r\n";

    const std::lock_guard<std::mutex> lock (appendLock);
    logFolder.getChildFile (name).appendText (text, false, false, nullptr);
}

std::string LogFileName()
{
    return FixedFileName();
}
