// The processor's share of finding devices: the instance's registration with the other
// instances, the automatic device search, the master's device check, and stopping both.
#include "PluginProcessor.h"

#include "Core/DetachedWorker.h"
#include "Network/Broadcast.h"
#include "Network/DeviceFinder.h"
#include "Network/MasterDeviceChecker.h"
#include "Network/PluginCommunication.h"
#include "Core/WriteLog.h"

#include <chrono>

void KlangwolkendeckeProcessor::RegisterInstance()
{
    communication = std::make_unique<PluginCommunication> (globalData, tcpip, settings, profile);
}

void KlangwolkendeckeProcessor::StartAutomaticDeviceSearch()
{
    // Once in the processor's life, on the master (or an instance that runs on its own), while
    // no device is connected; later searches come from the editor.
    if (searchStarted || globalData->connected.IsSet())
        return;
    if (! globalData->isMaster && ! communication->RunsOnItsOwn())
        return;

    searchStarted = true;
    globalData->deviceSearchRunning = 1;
    if (! DetachedWorker::Start ("Device Search", [p = profile, t = tcpip, b = broadcast, g = globalData] { DeviceSearchThread (p, t, b, g); }))
        globalData->deviceSearchRunning = 0;
}

void KlangwolkendeckeProcessor::DeviceSearchThread (std::shared_ptr<const ProductProfile> profileToUse,
                                                    std::shared_ptr<TCPIP> tcpipToUse,
                                                    std::shared_ptr<Broadcast> broadcastToUse,
                                                    std::shared_ptr<GlobalData> globalDataToUse,
                                                    std::string typedAddress)
{
    if (! globalDataToUse->pleaseExit)
    {
        globalDataToUse->deviceSearchRunning = 1;
        DeviceFinder (tcpipToUse, broadcastToUse, profileToUse, globalDataToUse, std::move (typedAddress)).findDevice();
    }
    globalDataToUse->deviceSearchRunning = 0;
}

bool KlangwolkendeckeProcessor::StartDeviceCheck()
{
    // The master checks once its own search is over, connected or not: the other instances
    // get their devices from its check. A master that took over connected needs no search.
    if (! globalData->isMaster || globalData->deviceCheckerStarted.IsSet())
        return false;

    const bool searchOver = searchStarted && globalData->deviceSearchRunning == 0;
    if (! searchOver && ! globalData->connected.IsSet())
        return false;

    if (globalData->deviceCheckerStarted.TestAndSet())
        return false;

    deviceChecker = std::make_unique<MasterDeviceChecker> (globalData, broadcast);
    deviceChecker->Start();
    return true;
}

void KlangwolkendeckeProcessor::StopDeviceSearchAndCheck()
{
    // Both workers end soon after GlobalData::pleaseExit; a discovery or a request already
    // under way finishes on its own within its time limits, on what the worker holds, so
    // closing does not wait for it.

    // Timers go while the message thread is kept out (the host may close on another thread).
    const juce::MessageManagerLock messageThreadLock;
    deviceChecker.reset();
    communication.reset();
}
