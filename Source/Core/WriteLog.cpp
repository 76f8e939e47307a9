#include "WriteLog.h"

#include "DetachedWorker.h"

#include "Platform/UserFolders.h"

#include <atomic>
#include <mutex>

namespace
{
const char* const makerFolder = "Brenkow Tonwerkstatt";

// How long the end of the module waits for a line being written.
constexpr int lineInProgressWaitMs = 2000;

/** The log's state for the life of the process. Never destroyed: a worker may still log
    while the module's statics go (at exit, detached workers run on). */
struct LogState
{
    std::once_flag fileNameOnce;
    std::string fileName;
    std::mutex appendLock;
    std::atomic<bool> closed { false };
};

LogState& State()
{
    static auto* state = new LogState();
    return *state;
}

/** Closes the log when the module's statics go: after it, no call touches anything of the
    framework's or of the module's. Made once the first line is written, so it goes before
    everything writing a line made (statics go in the reverse order of their making). A line
    being written is waited for, but not for ever: where the system ends the process's other
    threads first, the writer may be gone with the lock. */
struct CloseAtModuleEnd
{
    ~CloseAtModuleEnd()
    {
        auto& state = State();
        state.closed = true;
        DetachedWorker::WaitFor ([&state] { return NoLineBeingWritten (state); }, 1, lineInProgressWaitMs);
    }

    static bool NoLineBeingWritten (LogState& state)
    {
        if (! state.appendLock.try_lock())
            return false;
        state.appendLock.unlock();
        return true;
    }
};

std::string TodaysFileName()
{
    // JUCE converts to local time thread-safely on every platform
    return (juce::Time::getCurrentTime().formatted ("%d-%m-%Y") + ".txt").toStdString();
}

const std::string& FixedFileName()
{
    auto& state = State();
    std::call_once (state.fileNameOnce, [&state] { state.fileName = TodaysFileName(); });
    return state.fileName;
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
    auto& state = State();
    if (code < -50 || state.closed)
        return;

    const std::lock_guard<std::mutex> lock (state.appendLock);
    if (state.closed)
        return;

    const auto& name = FixedFileName();
    const auto base = UserFolders::LocalAppData();
    if (base == juce::File())
        return;

    const auto logFolder = EnsureFolder (EnsureFolder (base.getChildFile (makerFolder)).getChildFile (juce::String (folder)));
    const auto text = juce::String (code) + ":::" + message + ":::" + LastPathPart (sourcePath)
                      + ":::" + juce::String (line) + ":::\r\n";
    logFolder.getChildFile (name).appendText (text, false, false, nullptr);

    static CloseAtModuleEnd closeAtModuleEnd;
}

std::string LogFileName()
{
    return FixedFileName();
}
