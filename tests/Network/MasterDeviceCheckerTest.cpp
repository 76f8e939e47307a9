/*
 * Runs MasterDeviceChecker against simulated devices on loopback addresses. The Master helper
 * joins the shared InstanceRegistry, then makes and destroys its checker on the message thread,
 * and Check starts one run and waits up to 10 s for it to finish. Results are read back from
 * GlobalData's found, free, device name and choice lists, which are 1-based. The tests cover
 * devices held by live instances counted as used, lists emptied when nothing answers, and runs
 * that hold off their broadcast while a search runs or once the instance is told to exit.
 */
#include "Network/MasterDeviceChecker.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
// The master's objects, its registration and its checker (a timer: made and destroyed on
// the message thread).
class Master : public InstanceParts
{
public:
    Master()
    {
        // Joins the shared registry before the checker exists, so instanceId already holds the
        // master's id when the checker is made.
        const auto membership = registry->Join();
        data->instanceId = membership.id;
        onMessageThread ([this] { checker = std::make_unique<MasterDeviceChecker> (data, broadcast); });
    }

    ~Master()
    {
        // The checker is released on the message thread, then the test waits for every detached
        // worker to end so none outlives the shared objects.
        onMessageThread ([this] { checker.reset(); });
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 5000));
    }

    // One whole run, as the timer starts it.
    void Check()
    {
        checker->Start();
        ASSERT_TRUE (checker->WaitForCheck (10000));
    }

    std::vector<std::string> List (const DeviceList& list, int count) const
    {
        // Device lists are read 1-based, entries 1 to count.
        std::vector<std::string> entries;
        for (int i = 1; i <= count; ++i)
            entries.push_back (list.Get (i));
        return entries;
    }

    std::vector<std::string> Found() const { return List (data->foundIps, data->foundCount); }
    std::vector<std::string> Free() const { return List (data->freeIps, data->freeCount); }

    // The found devices in discovery order without the given ones.
    std::vector<std::string> FoundWithout (const std::set<std::string>& taken) const
    {
        // Keeps Found's order, so the result can be compared with Free, which is in discovery
        // order.
        std::vector<std::string> rest;
        for (const auto& ip : Found())
            if (taken.count (ip) == 0)
                rest.push_back (ip);
        return rest;
    }

    juce::SharedResourcePointer<InstanceRegistry> registry;
    std::unique_ptr<MasterDeviceChecker> checker;
};

std::set<std::string> AsSet (const std::vector<std::string>& list)
{
    return { list.begin(), list.end() };
}
} // namespace

TEST (MasterDeviceChecker, CountsTheDeviceOfEveryLiveInstanceAsUsed)
{
    const auto provider = LoopbackAsAdapter();
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    for (int i = 2; i <= 5; ++i)
        devices.push_back (StartDevice ("127.0.0." + std::to_string (i), "KWD000000" + std::to_string (i)));

    Master master;
    // The master holds .2 and the two slaves .3 and .4, so only .5 is left free.
    master.tcpip->SetIp ("127.0.0.2"); // the master's own device
    const auto second = master.registry->Join().id;
    const auto third = master.registry->Join().id;
    master.registry->RecordDevice (third, "127.0.0.4");
    master.registry->RecordDevice (second, "127.0.0.3");
    master.data->registeredCount = second; // the last instance that reported

    master.Check();
    EXPECT_EQ (AsSet (master.Found()), (std::set<std::string> { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" }));
    EXPECT_EQ (master.List (master.data->deviceNames, master.data->deviceNameCount), master.Found());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ (master.data->choiceNames.Get (i), "KWD000000" + master.data->foundIps.Get (i).substr (8));
    EXPECT_EQ (master.Free(), (std::vector<std::string> { "127.0.0.5" }));
    EXPECT_EQ (master.data->deviceChecksCompleted, 1);

    // An instance that closed no longer holds its device; a device that went is no longer found.
    master.registry->Leave (third);
    // With the third instance gone .4 is free again, and .5 no longer answers, so Free must be .4
    // alone.
    devices.back()->Stop();
    master.Check();
    EXPECT_EQ (AsSet (master.Found()), (std::set<std::string> { "127.0.0.2", "127.0.0.3", "127.0.0.4" }));
    EXPECT_EQ (master.Free(), master.FoundWithout ({ "127.0.0.2", "127.0.0.3" }));
    EXPECT_EQ (master.data->deviceChecksCompleted, 2);
    EXPECT_TRUE (LogText ("Nebelhornkapellchen").contains ("0:::Check Device Thread ended:::MasterDeviceChecker"));
}

TEST (MasterDeviceChecker, EmptiesItsListsWhenNoDeviceAnswers)
{
    const auto provider = LoopbackAsAdapter();
    Master master;
    // Counts left from an earlier run must drop to zero, not just stay as they were.
    master.data->foundCount = 2;
    master.data->freeCount = 1;
    master.data->deviceNameCount = 2;

    master.Check();
    EXPECT_EQ (master.data->foundCount, 0);
    EXPECT_EQ (master.data->freeCount, 0);
    EXPECT_EQ (master.data->deviceNameCount, 0);
    EXPECT_EQ (master.data->deviceChecksCompleted, 1);
}

TEST (MasterDeviceChecker, RunsOneCheckAtATimeAndNotBesideASearch)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");
    Master master;

    // With a search flagged as running the run waits before broadcasting, and a second Start
    // meanwhile must begin neither another run nor a broadcast.
    master.data->deviceSearchRunning = 1;
    master.checker->Start();
    EXPECT_FALSE (master.data->deviceCheckDone);
    master.checker->Start(); // a tick while the run waits starts nothing
    EXPECT_FALSE (device->WaitForDiscoveryRequests (1, 300)) << "no broadcast while the search runs";

    master.data->deviceSearchRunning = 0;
    ASSERT_TRUE (master.checker->WaitForCheck (10000));
    ASSERT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 5000));
    // Exactly one discovery request shows the extra Start queued nothing once the search flag
    // cleared.
    EXPECT_EQ (device->GetDiscoveryRequestCount(), 1);
    EXPECT_EQ (master.data->deviceChecksCompleted, 1);
    EXPECT_EQ (master.Found(), (std::vector<std::string> { "127.0.0.2" }));
}

TEST (MasterDeviceChecker, EndsWithoutABroadcastWhenTheInstanceCloses)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");
    Master master;

    master.data->deviceSearchRunning = 1; // a search that does not end by itself
    master.checker->Start();
    // Asking the instance to exit ends the waiting run within 2 s without broadcasting and without
    // counting a completed check.
    master.data->SetPleaseExit();
    EXPECT_TRUE (master.checker->WaitForCheck (2000));
    EXPECT_EQ (device->GetDiscoveryRequestCount(), 0);
    EXPECT_EQ (master.data->deviceChecksCompleted, 0);
}

// Told to end while its run waits for another instance's discovery to end: it broadcasts no more.
// (A run that began broadcasting before the end may finish.)
TEST (MasterDeviceChecker, StartsNoBroadcastAfterTheInstanceWasToldToEnd)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");
    InstanceParts other;
    // Another instance's discovery runs on its own thread; once the device has seen its request,
    // the master's run has to wait for it.
    std::thread otherDiscovery ([&] { other.broadcast->BroadcastToAllInterfaces(); });
    ASSERT_TRUE (device->WaitForDiscoveryRequests (1, 10000));

    Master master;
    master.checker->Start();
    // Waits until the run has started, so the exit request lands while it waits and not before it
    // began.
    EXPECT_TRUE (waitUntil ([] { return LogText (sharedLogFolder).contains ("Check Device Thread started"); }, 10000));
    master.data->SetPleaseExit();
    otherDiscovery.join();
    ASSERT_TRUE (master.checker->WaitForCheck (10000));

    // Only log text after the last exit notice counts; it must hold no start of a broadcast.
    const auto afterTheEnd = LogText (sharedLogFolder).fromLastOccurrenceOf ("Please quit right now!", false, false);
    EXPECT_FALSE (afterTheEnd.contains ("Start Broadcast To All Interfaces")) << afterTheEnd;
}
