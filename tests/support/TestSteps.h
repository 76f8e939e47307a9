#pragma once

#include <chrono>
#include <mutex>
#include <string>

/*
    The last step a test reached, for the watchdog to print when the test hangs: the wait it
    was in (where in the test, what for, whether it had ended) and a call it had posted to the
    message thread that has not come back. Header-only, so that programs without the watchdog
    (the benchmarks) may use the waiting helpers as well. Any thread.
*/
namespace TestSteps
{
using Clock = std::chrono::steady_clock;

struct Record
{
    std::mutex lock;
    std::string step;         // guarded by lock
    Clock::time_point stepAt; // guarded by lock
    std::string pendingCall;  // guarded by lock; empty while none is pending
    Clock::time_point callAt; // guarded by lock
};

inline Record& TheRecord()
{
    // Never destroyed: the watchdog may still read it while the process ends.
    static auto* record = new Record();
    return *record;
}

inline std::string Place (const char* file, int line)
{
    const std::string path (file);
    const auto slash = path.find_last_of ("/\\");
    return (slash == std::string::npos ? path : path.substr (slash + 1)) + ":" + std::to_string (line);
}

/** Notes the step a test has reached. */
inline void Reach (std::string step)
{
    auto& record = TheRecord();
    const std::lock_guard<std::mutex> guard (record.lock);
    record.step = std::move (step);
    record.stepAt = Clock::now();
}

/** Notes a call posted to the message thread (an empty text: it has come back). */
inline void CallPending (std::string call)
{
    auto& record = TheRecord();
    const std::lock_guard<std::mutex> guard (record.lock);
    record.pendingCall = std::move (call);
    record.callAt = Clock::now();
}

/** Forgets what the previous test reached. */
inline void Clear()
{
    Reach ({});
    CallPending ({});
}

/** What was reached, with how long ago, in lines for a report; empty when nothing was. */
inline std::string Describe()
{
    auto& record = TheRecord();
    const std::lock_guard<std::mutex> guard (record.lock);
    const auto since = [] (Clock::time_point t) {
        return std::to_string (std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - t).count()) + " ms ago";
    };
    std::string text;
    if (! record.step.empty())
        text += "last step: " + record.step + " (" + since (record.stepAt) + ")\n";
    if (! record.pendingCall.empty())
        text += "waiting for the message thread to run " + record.pendingCall + " (posted " + since (record.callAt) + ")\n";
    return text;
}
} // namespace TestSteps
