/*
 * Starts named bodies on detached threads, keeps a process-wide count of those not yet finished,
 * and offers a polling wait with a time limit. Start raises the count before the thread exists,
 * and the thread lowers it only after RunGuarded returns. RunGuarded turns any exception that
 * leaves a body into a log line instead of ending the process. WaitFor does not use the count: it
 * repeats the caller's done test.
 */
#include "DetachedWorker.h"

#include "WriteLog.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace
{
std::atomic<int> running { 0 };

const char* const logFolder = sharedLogFolder;

void RunGuarded (const char* name, std::function<void()> body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        WriteLog (1, juce::String (name) + " worker stopped by an exception: " + e.what(), "DetachedWorker", __LINE__, logFolder);
    }
    catch (...)
    {
        WriteLog (1, juce::String (name) + " worker stopped by an exception", "DetachedWorker", __LINE__, logFolder);
    }
}
} // namespace

namespace DetachedWorker
{
bool Start (const char* name, std::function<void()> body)
{
    // Counted before the thread is created, so a caller that reads Running right after Start
    // cannot miss this worker; the catch below undoes it when creation throws.
    ++running;
    try
    {
        std::thread ([name, work = std::move (body)]() mutable {
            // The body (and what it holds) is gone before the worker stops counting.
            RunGuarded (name, std::move (work));
            --running;
        }).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        --running;
        WriteLog (1, juce::String ("Could not start the worker ") + name, "DetachedWorker", __LINE__, logFolder);
        return false;
    }
}

int Running()
{
    return running.load();
}

bool WaitFor (const std::function<bool()>& done, int stepMs, int timeoutMs, const std::function<bool()>& stop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        if (done())
            return true;
        // A negative timeoutMs skips the deadline test, so only done or stop can end the loop
        // then. done is tested first, so a wait that is finished and stopped in the same step
        // still returns true.
        if ((stop && stop()) || (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline))
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (stepMs));
    }
}
} // namespace DetachedWorker
