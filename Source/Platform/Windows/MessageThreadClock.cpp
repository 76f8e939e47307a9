#include "../MessageThreadClock.h"

#include "../DetachedThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Platform
{
// A clock thread wakes once per period and posts one message to the message thread, never a
// second while one waits (the message window's own timers go no finer than 10 ms). The
// thread and the messages share this; the thread ends at its next wake once stopped.
struct MessageThreadClock::Shared
{
    std::mutex lock;
    std::condition_variable wake;
    bool stopped = false;                    // guarded by lock; the thread ends
    std::atomic<bool> callbackOff { false }; // message thread: no callback any more
    std::atomic<bool> messageWaiting { false };
    std::function<void()> callback;
    bool running = false;

    static void Run (const std::shared_ptr<Shared>& self, std::chrono::milliseconds period);
};

namespace
{
struct PeriodMessage : juce::MessageManager::MessageBase
{
    explicit PeriodMessage (std::shared_ptr<MessageThreadClock::Shared> s)
        : shared (std::move (s))
    {}

    void messageCallback() override
    {
        shared->messageWaiting = false;
        if (! shared->callbackOff)
            shared->callback();
    }

    const std::shared_ptr<MessageThreadClock::Shared> shared;
};
} // namespace

void MessageThreadClock::Shared::Run (const std::shared_ptr<Shared>& self, std::chrono::milliseconds period)
{
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> guard (self->lock);
    for (;;)
    {
        // A late period is not made up for: the next one is a full period away.
        next = std::max (next + period, std::chrono::steady_clock::now());
        if (self->wake.wait_until (guard, next, [&] { return self->stopped; }))
            return;

        if (self->messageWaiting.exchange (true))
            continue;
        if (! (new PeriodMessage (self))->post())
            self->messageWaiting = false;
    }
}

MessageThreadClock::MessageThreadClock (int periodMs, std::function<void()> callback)
    : shared (std::make_shared<Shared>())
{
    shared->callback = std::move (callback);
    shared->running = StartDetachedThread ([s = shared, periodMs] { Shared::Run (s, std::chrono::milliseconds (periodMs)); });
}

MessageThreadClock::~MessageThreadClock()
{
    shared->callbackOff = true;
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        shared->stopped = true;
    }
    shared->wake.notify_one();
}

bool MessageThreadClock::IsRunning() const noexcept
{
    return shared->running;
}
} // namespace Platform
