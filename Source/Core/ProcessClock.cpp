#include "ProcessClock.h"

#include "WriteLog.h"

#include "Platform/MessageThreadClock.h"

#include <algorithm>

ProcessClock::ProcessClock() = default;

ProcessClock::~ProcessClock()
{
    StopClock();
}

void ProcessClock::Join (Member& member, int everyMs)
{
    const auto periods = std::max (1, (everyMs + periodMs - 1) / periodMs);
    members.push_back ({ &member, periods, periods });
    if (clock != nullptr)
        return;

    clock = std::make_unique<Platform::MessageThreadClock> (periodMs, [this] { RunRound(); });
    if (! clock->IsRunning())
    {
        // Without a clock no instance ticks; the next member to join tries again.
        WriteLog (1, "Process clock not started", "ProcessClock", __LINE__, sharedLogFolder);
        clock.reset();
    }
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
        StopClock();
}

void ProcessClock::StopClock()
{
    // Also from inside a round: the platform clock never calls back once it is gone.
    clock.reset();
}
