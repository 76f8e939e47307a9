#pragma once

#include <gtest/gtest.h>

/*
    Ends a test program that hangs, in time for the runner to report it, and says where.

    Every test has a time limit below the runner's own; so has the end of the process after
    the last test (static destructors, the plug-in's modules being unloaded, worker threads
    still running). When one runs out, the watchdog prints which test or phase it was, the
    last step the test reached (TestSteps), and on Linux the stack of every thread, then ends the process
    with a failure.
*/
namespace TestWatchdog
{
/** Starts the watching thread and returns the listener that marks each test's start and
    end; the caller appends it to GoogleTest's listeners. Call once, from main. */
testing::TestEventListener* Start();

/** From main, after the last test: the process is ending; the end gets a limit of its own. */
void ProcessEnding();
} // namespace TestWatchdog
