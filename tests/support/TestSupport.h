#pragma once

#include "TestSteps.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

/** Runs fn on the message thread and waits for it. A message thread that does
    not answer within a minute ends the run: the posted call still refers to the
    caller's locals. Test thread only; file and line name the caller for the
    watchdog's report. */
inline void onMessageThread (std::function<void()> fn, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        fn();
        return;
    }

    juce::WaitableEvent done;
    TestSteps::CallPending ("the call at " + TestSteps::Place (file, line));
    juce::MessageManager::callAsync ([&] {
        fn();
        done.signal();
    });
    if (! done.wait (60000))
    {
        std::fprintf (stderr, "message thread did not answer within a minute\n%s", TestSteps::Describe().c_str());
        std::abort();
    }
    TestSteps::CallPending ({});
}

/** Returns the value fn computes on the message thread. */
template <typename Fn>
auto onMessageThreadResult (Fn fn, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    decltype (fn()) result {};
    onMessageThread ([&] { result = fn(); }, file, line);
    return result;
}

/** Waits until the condition holds, checking every millisecond; false when it
    still does not hold after timeoutMs. What names what is awaited (where it is not
    plain from the caller's line), file and line where; both are noted as the test's
    step for the watchdog's report. */
inline bool waitUntil (const std::function<bool()>& condition,
                       int timeoutMs,
                       const std::string& what = {},
                       const char* file = __builtin_FILE(),
                       int line = __builtin_LINE())
{
    const auto wait = "the wait at " + TestSteps::Place (file, line) + (what.empty() ? std::string() : " for " + what);
    TestSteps::Reach (wait + ", not over");
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            TestSteps::Reach (wait + ", given up");
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    TestSteps::Reach (wait + ", over after " + std::to_string (tookMs) + " ms");
    return true;
}
