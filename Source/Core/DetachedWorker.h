#pragma once

#include <functional>

/*
    Detached worker threads that can be counted and waited for with a limit.

    The plug-in's workers (device search, device check, instance coordination) are started,
    detached at once and never joined; each one keeps alive, through shared ownership, what it
    touches. This counts the ones still running, process-wide, so a closing instance (and a
    test) can see that none is left, and gives every wait of a worker or a destructor the
    same bounded, stoppable loop.
*/
namespace DetachedWorker
{
/** Runs body on a new detached thread. Returns false (logged) when the system cannot start a
    thread; the body then does not run. An exception that leaves the body is caught and
    logged, so no worker ends the process. Any thread. */
bool Start (const char* name, std::function<void()> body);

/** The workers started through Start that have not ended yet, process-wide. Any thread. */
int Running();

/** Sleeps in steps of stepMs until done() holds (true), or until stop() holds or timeoutMs
    has passed (false). A negative timeoutMs waits without a time limit, so stop() must end
    the wait then. Tests done() before the first sleep. Any thread but the message thread,
    except for destructor waits, which are bounded. */
bool WaitFor (const std::function<bool()>& done,
              int stepMs,
              int timeoutMs,
              const std::function<bool()>& stop = {});
} // namespace DetachedWorker
