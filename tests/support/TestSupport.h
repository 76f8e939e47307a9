#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

/** Runs fn on the message thread and waits for it. A message thread that does
    not answer within a minute ends the run: the posted call still refers to the
    caller's locals. Test thread only. */
inline void onMessageThread (std::function<void()> fn)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        fn();
        return;
    }

    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] {
        fn();
        done.signal();
    });
    if (! done.wait (60000))
    {
        std::fprintf (stderr, "message thread did not answer within a minute\n");
        std::abort();
    }
}

/** Returns the value fn computes on the message thread. */
template <typename Fn>
auto onMessageThreadResult (Fn fn)
{
    decltype (fn()) result {};
    onMessageThread ([&] { result = fn(); });
    return result;
}

/** Waits until the condition holds, checking every millisecond; false when it
    still does not hold after timeoutMs. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
