/*
 * Runs the master's periodic device discovery on a detached worker and writes the results into
 * GlobalData. The timer calls Start, which lets a run begin only by swapping deviceCheckDone from
 * true to false. The worker waits until no device search is running, then broadcasts and copies
 * the found addresses and names. Next it builds the compacted free list and counts the completed
 * run. Clearing the flag at the end lets the next tick start again.
 */
#include "MasterDeviceChecker.h"

#include "Broadcast.h"
#include "Core/DetachedWorker.h"
#include "Core/GlobalData.h"
#include "Core/WriteLog.h"

#include <algorithm>

namespace
{
const char* const source = "MasterDeviceChecker";
const char* const logFolder = sharedLogFolder;
} // namespace

MasterDeviceChecker::MasterDeviceChecker (std::shared_ptr<GlobalData> globalDataToUse,
                                          std::shared_ptr<Broadcast> broadcastToUse)
    : globalData (std::move (globalDataToUse)),
      broadcast (std::move (broadcastToUse))
{
    // The first timer call comes one full period after construction.
    startTimer (periodMs);
}

MasterDeviceChecker::~MasterDeviceChecker()
{
    stopTimer();
}

void MasterDeviceChecker::Start()
{
    // A closing instance starts no more runs (its timer may still fire until the checker goes).
    if (globalData->pleaseExit)
        return;

    // Taking the flag from true to false is what lets exactly one run start.
    bool idle = true;
    if (! globalData->deviceCheckDone.compare_exchange_strong (idle, false))
        return;

    // The worker holds its own shared copies, so it can outlive the checker. If it cannot start,
    // the flag is restored so a later tick can try again.
    if (! DetachedWorker::Start ("Check Device", [g = globalData, b = broadcast, r = registry] { delegatorCheck (g, b, r); }))
        globalData->deviceCheckDone = true;
}

bool MasterDeviceChecker::WaitForCheck (int timeoutMs) const
{
    return DetachedWorker::WaitFor ([this] { return globalData->deviceCheckDone.load(); }, 100, timeoutMs);
}

void MasterDeviceChecker::delegatorCheck (std::shared_ptr<GlobalData> globalData,
                                          std::shared_ptr<Broadcast> broadcast,
                                          juce::SharedResourcePointer<InstanceRegistry> registry)
{
    WriteLog (0, "Check Device Thread started", source, __LINE__, logFolder);
    auto& data = *globalData;
    data.deviceCheckDone = false;

    // The device search shares the Broadcast object; a closing instance broadcasts no more (the
    // discovery itself tests that once it is its turn).
    const auto exiting = [&data] { return data.pleaseExit.load(); };
    // Checks every 10 ms with no time limit and ends early only when the instance is exiting.
    DetachedWorker::WaitFor ([&data] { return data.deviceSearchRunning != 1; }, 10, -1, exiting);

    if (! exiting() && broadcast->BroadcastToAllInterfaces() == Broadcast::discoveryRun)
    {
        const auto count = std::min (broadcast->GetCount(), Broadcast::maxDevices);

        for (int i = 1; i <= count; ++i)
        {
            data.foundIps.Set (i, broadcast->GetIp (i));
            // deviceNames holds the address here too, while choiceNames gets the discovery name.
            data.deviceNames.Set (i, broadcast->GetIp (i));
            data.choiceNames.Set (i, broadcast->GetName (i).toStdString());
        }
        data.deviceNameCount = count;
        data.foundCount = count;

        auto inUse = registry->DevicesInUse (data.instanceId);
        // Adds the master's own device so that it never counts as free.
        inUse.push_back (data.instanceIps.Get (1));

        int freeCount = 0;
        for (int i = 1; i <= count; ++i)
        {
            const auto ip = broadcast->GetIp (i);
            // freeIps is packed from index 1. With A, B and C found and B in use, it holds A and
            // C, and freeCount is 2.
            if (std::find (inUse.begin(), inUse.end(), ip) == inUse.end())
                data.freeIps.Set (++freeCount, ip);
        }
        data.freeCount = freeCount;
        // Counted only when the discovery ran, so a skipped or failed broadcast leaves both the
        // lists and the counter unchanged.
        ++data.deviceChecksCompleted;
    }

    // Reached on every path, including exit and failed discovery, so a run never leaves the flag
    // false.
    data.deviceCheckDone = true;
    WriteLog (0, "Check Device Thread ended", source, __LINE__, logFolder);
}
