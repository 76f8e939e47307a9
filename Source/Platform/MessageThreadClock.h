#pragma once

#include <functional>
#include <memory>

namespace Platform
{
/** Runs a callback on the message thread every periodMs for as long as it lives, with the
    cheapest periodic wake of the message thread the system has: on Linux a timer the
    message loop itself waits for, on Windows a clock thread that posts one message per
    period. A period that comes while the last one's callback has not run yet is dropped,
    not queued; after the destructor the callback never runs again, even when it was due.

    Made and destroyed on the message thread (or under a MessageManagerLock), also from
    inside its own callback; needs the message manager. */
class MessageThreadClock
{
public:
    MessageThreadClock (int periodMs, std::function<void()> callback);
    ~MessageThreadClock();

    /** False when the system gave no timer (the callback then never runs). */
    bool IsRunning() const noexcept;

    /** What the callback and the system's timer share; it outlives the clock until the
        system lets go of it. */
    struct Shared;

private:
    std::shared_ptr<Shared> shared;

    MessageThreadClock (const MessageThreadClock&) = delete;
    MessageThreadClock& operator= (const MessageThreadClock&) = delete;
};
} // namespace Platform
