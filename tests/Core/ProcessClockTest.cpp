#include "Core/ProcessClock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace
{
// Counts its rounds; what it does on a round is up to the test. Message thread.
struct Counting : ProcessClock::Member
{
    void ClockTick() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }

    std::atomic<int> ticks { 0 };
    std::function<void()> onTick;
};
} // namespace

TEST (ProcessClock, RunsEachMemberAtItsOwnPeriodFromOneClock)
{
    Counting fast, slow;
    auto clock = std::make_unique<juce::SharedResourcePointer<ProcessClock>>();
    onMessageThread ([&] {
        (*clock)->Join (fast, ProcessClock::periodMs);
        (*clock)->Join (slow, 200);
    });

    ASSERT_TRUE (waitUntil ([&] { return slow.ticks >= 3; }, 10000));
    // Forty rounds for the fast member per round of the slow one (the first slow round comes
    // after forty fast ones). Read between two rounds.
    const auto [fastTicks, slowTicks] = onMessageThreadResult ([&] { return std::make_pair (fast.ticks.load(), slow.ticks.load()); });
    EXPECT_GE (fastTicks, 40 * slowTicks);
    EXPECT_LT (fastTicks, 40 * (slowTicks + 1));

    onMessageThread ([&] {
        (*clock)->Leave (fast);
        (*clock)->Leave (slow);
        clock.reset();
    });
}

TEST (ProcessClock, AMemberThatLeavesDuringARoundIsNotRunAndTheClockEndsWithTheLast)
{
    Counting first, second;
    juce::SharedResourcePointer<ProcessClock>* clock = nullptr;
    onMessageThread ([&] {
        clock = new juce::SharedResourcePointer<ProcessClock>();
        // The first member closes the second in its round, as a host may close an instance
        // from inside another one's tick.
        first.onTick = [&] { (*clock)->Leave (second); };
        (*clock)->Join (first, ProcessClock::periodMs);
        (*clock)->Join (second, ProcessClock::periodMs);
    });

    ASSERT_TRUE (waitUntil ([&] { return first.ticks >= 5; }, 10000));
    EXPECT_EQ (second.ticks, 0);

    const auto before = onMessageThreadResult ([&] {
        (*clock)->Leave (first);
        return first.ticks.load();
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (first.ticks, before) << "the clock stopped with its last member";

    // And starts again with the next one.
    onMessageThread ([&] {
        first.onTick = nullptr;
        (*clock)->Join (first, ProcessClock::periodMs);
    });
    EXPECT_TRUE (waitUntil ([&] { return first.ticks > before + 3; }, 10000));
    onMessageThread ([&] {
        (*clock)->Leave (first);
        delete clock;
    });
}
