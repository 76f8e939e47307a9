#pragma once

#include <functional>

namespace Platform
{
/** Runs body on a new thread that nobody joins. Returns false when the system cannot start a
    thread; body then does not run. body must not let an exception out.

    A host may unload the plug-in's module while such a thread is still finishing (closing an
    instance does not wait for its workers). On Windows the thread therefore holds a reference
    to the module it runs in and lets go of it as its very last step, so the module stays
    mapped until no worker runs its code any more. Any thread. */
bool StartDetachedThread (std::function<void()> body);
} // namespace Platform
