#pragma once

#include "InstanceRegistry.h"

#include <juce_events/juce_events.h>

#include <memory>

class Broadcast;
class GlobalData;

/** The master instance's device check: every 10 s one discovery broadcast, on a "Check Device"
    worker, whose results become the master's lists in GlobalData: the devices found (foundIps,
    deviceNames), their discovery names (choiceNames) and the free ones (freeIps), that is
    those that no live instance uses. A device counts as used when it is the master's own
    (GlobalData::instanceIps entry 1) or the one another live instance reported to the master
    (InstanceRegistry); instances that have closed are forgotten.

    GlobalData::deviceCheckDone is false while a run is in progress and only the check sets
    it; GlobalData::deviceChecksCompleted counts the runs that ended with complete lists, so
    the hand-out can tell a completed check from none. The worker keeps alive (shared
    ownership) everything it uses. */
class MasterDeviceChecker : private juce::Timer
{
public:
    static constexpr int periodMs = 10000;

    /** Starts the 10 s timer; the first run comes from Start. Message thread. */
    MasterDeviceChecker (std::shared_ptr<GlobalData> globalDataToUse,
                         std::shared_ptr<Broadcast> broadcastToUse);

    /** Stops the timer; a run in progress goes on with what it holds (WaitForCheck waits for
        it). Message thread. */
    ~MasterDeviceChecker() override;

    /** Starts one run on a new worker unless one is in progress or the instance has been told
        to end. Message thread. */
    void Start();

    /** Waits in steps of 100 ms until no run is in progress, at most timeoutMs; false when one
        still runs. Any thread. */
    bool WaitForCheck (int timeoutMs) const;

private:
    //==============================================================================
    void timerCallback() override { Start(); }

    static void delegatorCheck (std::shared_ptr<GlobalData> globalData,
                                std::shared_ptr<Broadcast> broadcast,
                                juce::SharedResourcePointer<InstanceRegistry> registry);

    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<Broadcast> broadcast;
    juce::SharedResourcePointer<InstanceRegistry> registry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterDeviceChecker)
};
