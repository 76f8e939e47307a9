#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

/** The one clock of the host process for everything of the plug-in that runs periodically on
    the message thread: every instance's 5 ms tick and the instances' 200 ms exchange. A
    single clock thread wakes once per period and posts one message (never a second while
    one waits), which runs every member whose time has come, in the order they joined. One
    wake of the message thread per period however many instances there are, where one
    juce::Timer per member would each wake it (and JUCE's timer thread) on their own.

    Held by each member through a juce::SharedResourcePointer: it exists while any member
    does. Message thread only (a member made or closed on another thread holds a
    MessageManagerLock while it joins or leaves). */
class ProcessClock
{
public:
    static constexpr int periodMs = 5;

    /** What the clock runs. */
    struct Member
    {
        virtual ~Member() = default;

        /** Message thread. */
        virtual void ClockTick() = 0;
    };

    ProcessClock() = default;
    ~ProcessClock();

    /** The member runs every everyMs (whole periods, at least one) from then on. */
    void Join (Member& member, int everyMs);

    /** The member runs no more, not even later in a round under way; the clock stops with
        the last member. */
    void Leave (Member& member);

private:
    struct Thread;
    struct TickMessage;
    struct Entry
    {
        Member* member = nullptr; // null once it left during a round
        int everyPeriods = 1;
        int periodsLeft = 1;
    };

    void StartThread();
    void StopThread();
    void RunRound();
    void DropLeftMembers();

    std::shared_ptr<Thread> thread;
    std::vector<Entry> members;
    bool inRound = false;     // RunRound is running the members
    bool membersLeft = false; // a member left during the round

    JUCE_DECLARE_NON_COPYABLE (ProcessClock)
};
