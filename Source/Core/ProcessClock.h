#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Platform
{
class MessageThreadClock;
}

/** The one clock of the host process for everything of the plug-in that runs periodically on
    the message thread: every instance's 5 ms tick and the instances' 200 ms exchange. Once
    per period one platform clock wakes the message thread, which runs every member whose
    time has come, in the order they joined (a period that comes while the last one has not
    run yet is dropped). One wake per period however many instances there are, where one
    juce::Timer per member would each wake the message thread, and JUCE's timer thread
    several times, on their own.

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

    ProcessClock();
    ~ProcessClock();

    /** The member runs every everyMs (whole periods, at least one) from then on. */
    void Join (Member& member, int everyMs);

    /** The member runs no more, not even later in a round under way; the clock stops with
        the last member. */
    void Leave (Member& member);

private:
    struct Entry
    {
        Member* member = nullptr; // null once it left during a round
        int everyPeriods = 1;
        int periodsLeft = 1;
    };

    void RunRound();
    void DropLeftMembers();
    void StopClock();

    std::unique_ptr<Platform::MessageThreadClock> clock;
    std::vector<Entry> members;
    bool inRound = false;     // RunRound is running the members
    bool membersLeft = false; // a member left during the round

    JUCE_DECLARE_NON_COPYABLE (ProcessClock)
};
