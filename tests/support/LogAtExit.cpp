// A program that ends while a worker of its own is writing log lines, as a host process may end
// while a worker of a closed plug-in instance still notes that it ended: the module's statics go
// while the worker runs on. Used by the log's test; writes into $HOME like the plug-in.
#include "Core/DetachedWorker.h"
#include "Core/WriteLog.h"

#include <atomic>
#include <thread>

namespace
{
std::atomic<bool> lineWritten { false };
} // namespace

int main()
{
    DetachedWorker::Start ("Log Writer", [] {
        for (int i = 0;; ++i)
        {
            WriteLog (0, "line " + juce::String (i), "LogAtExit", __LINE__, sharedLogFolder);
            lineWritten = true;
        }
    });

    while (! lineWritten)
        std::this_thread::yield();
    return 0;
}
