#include "ProcessClock.h"

#include "Platform/DetachedThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Shared by the clock thread and the messages it posts, which may outlive the ProcessClock.
struct ProcessClock::Thread
{
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false; // guarded by lock
    std::atomic<bool> messageWaiting { false };
    std::atomic<ProcessClock*> owner { nullptr }; // null once the clock has stopped

    static void Run (const std::shared_ptr<Thread>& self);
};

struct ProcessClock::TickMessage : juce::MessageManager::MessageBase
{
    explicit TickMessage (std::shared_ptr<Thread> t) : thread (std::move (t)) {}

    void messageCallback() override
    {
        thread->messageWaiting = false;
        if (auto* clock = thread->owner.load())
            clock->RunRound();
    }

    const std::shared_ptr<Thread> thread;
};

void ProcessClock::Thread::Run (const std::shared_ptr<Thread>& self)
{
    const auto period = std::chrono::milliseconds (periodMs);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> guard (self->lock);
    for (;;)
    {
        // A late period is not made up for: the next one is a full period away.
        next = std::max (next + period, std::chrono::steady_clock::now());
        if (self->wake.wait_until (guard, next, [&] { return self->stopping; }))
            return;

        // A busy message thread gets one round when it is free, not a backlog.
        if (self->messageWaiting.exchange (true))
            continue;
        if (! (new TickMessage (self))->post())
            self->messageWaiting = false;
    }
}

//==============================================================================
ProcessClock::~ProcessClock()
{
    StopThread();
}

void ProcessClock::Join (Member& member, int everyMs)
{
    const auto periods = std::max (1, (everyMs + periodMs - 1) / periodMs);
    members.push_back ({ &member, periods, periods });
    if (thread == nullptr)
        StartThread();
}

void ProcessClock::Leave (Member& member)
{
    // During a round the entry is only emptied, so the loop over the list stays valid.
    for (auto& entry : members)
        if (entry.member == &member)
            entry.member = nullptr;

    if (inRound)
        membersLeft = true;
    else
        DropLeftMembers();
}

void ProcessClock::RunRound()
{
    // A member may close another one (a host reacting to it) or open one: by index, over
    // the members there were when the round began.
    inRound = true;
    const auto count = members.size();
    for (size_t i = 0; i < count && i < members.size(); ++i)
    {
        if (members[i].member == nullptr || --members[i].periodsLeft > 0)
            continue;
        members[i].periodsLeft = members[i].everyPeriods;
        members[i].member->ClockTick();
    }
    inRound = false;

    if (std::exchange (membersLeft, false))
        DropLeftMembers();
}

void ProcessClock::DropLeftMembers()
{
    members.erase (std::remove_if (members.begin(), members.end(), [] (const Entry& e) { return e.member == nullptr; }), members.end());
    if (members.empty())
        StopThread();
}

//==============================================================================
void ProcessClock::StartThread()
{
    auto fresh = std::make_shared<Thread>();
    fresh->owner = this;
    // Not one of the instances' workers (DetachedWorker counts those): it runs exactly as
    // long as a member lives, and ends at once with the last.
    if (Platform::StartDetachedThread ([fresh] { Thread::Run (fresh); }))
        thread = std::move (fresh);
}

void ProcessClock::StopThread()
{
    if (thread == nullptr)
        return;

    // The clock thread ends at once; a message it posted finds no owner.
    thread->owner = nullptr;
    {
        const std::lock_guard<std::mutex> guard (thread->lock);
        thread->stopping = true;
    }
    thread->wake.notify_one();
    thread.reset();
}
