#include "../MessageThreadClock.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <utility>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Platform
{
// The message loop waits for the timer's file descriptor among its own: each period wakes the
// message thread directly, with no thread in between. JUCE may still hold a copy of the
// callback after it was unregistered (it gathers the ready ones before calling them), so the
// descriptor is closed only when the last copy goes, and a stopped clock reads nothing.
struct MessageThreadClock::Shared
{
    ~Shared()
    {
        if (timer >= 0)
            ::close (timer);
    }

    int timer = -1;
    bool stopped = false; // message thread only
    std::function<void()> callback;
};

MessageThreadClock::MessageThreadClock (int periodMs, std::function<void()> callback)
    : shared (std::make_shared<Shared>())
{
    jassert (juce::MessageManager::getInstanceWithoutCreating() != nullptr);
    shared->callback = std::move (callback);
    shared->timer = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (shared->timer < 0)
        return;

    itimerspec period {};
    period.it_interval.tv_sec = periodMs / 1000;
    period.it_interval.tv_nsec = (long) (periodMs % 1000) * 1000000L;
    period.it_value = period.it_interval;
    if (::timerfd_settime (shared->timer, 0, &period, nullptr) != 0)
    {
        ::close (std::exchange (shared->timer, -1));
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (shared->timer, [s = shared] (int) {
        if (s->stopped)
            return;
        // Periods that passed meanwhile are counted there and dropped here.
        std::uint64_t expirations = 0;
        if (::read (s->timer, &expirations, sizeof (expirations)) > 0)
            s->callback();
    });
}

MessageThreadClock::~MessageThreadClock()
{
    shared->stopped = true;
    if (shared->timer >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (shared->timer);
}

bool MessageThreadClock::IsRunning() const noexcept
{
    return shared->timer >= 0;
}
} // namespace Platform
