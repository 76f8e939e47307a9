#pragma once

// The main loop of the benchmarks that need JUCE's message loop running: the
// benchmark runs on a worker while this thread dispatches messages.

#include "Isolation.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <thread>

/** Moves the process into its private network namespace and temporary HOME, runs
    `run` on a worker with the message loop on this thread, and cleans up. */
inline int RunWithMessageLoop (void (*run)())
{
    // Rows reach the table even when a later measurement ends the run.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    TestIsolation::IsolateProcess();
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::thread runner ([run] {
            run();
            std::fflush (stdout);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        runner.join();
    }
    TestIsolation::RemoveProcessHome();
    return 0;
}
