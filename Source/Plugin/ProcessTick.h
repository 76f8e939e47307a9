#pragma once

#include <juce_events/juce_events.h>

#include <vector>

class KlangwolkendeckeProcessor;

/** The one 5 ms clock of all plug-in instances in the host process: every period it runs
    the tick of each instance, in the order they were created. One timer for the process
    instead of one per instance, so that the instances' ticks do not each wake the message
    thread on their own. Held by each instance through a juce::SharedResourcePointer: it
    exists while any instance does.

    Message thread only (an instance made or closed on another thread holds a
    MessageManagerLock while it joins or leaves). */
class ProcessTick : private juce::Timer
{
public:
    static constexpr int periodMs = 5;

    ProcessTick() = default;
    ~ProcessTick() override;

    /** The instance's tick runs from the next period on. */
    void Join (KlangwolkendeckeProcessor& processor);

    /** The instance's tick runs no more; the clock stops with the last instance. */
    void Leave (KlangwolkendeckeProcessor& processor);

private:
    void timerCallback() override;

    std::vector<KlangwolkendeckeProcessor*> processors;
    bool ticking = false;      // timerCallback is running the ticks
    bool membersLeft = false;  // an instance left during the ticks

    JUCE_DECLARE_NON_COPYABLE (ProcessTick)
};
