#pragma once

#include "InstanceRegistry.h"
#include "Core/ProcessClock.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class GlobalData;
class SafeAndLoad;
class TCPIP;
struct ProductProfile;

/** This instance's end of the exchange between the plug-in instances of one host process.

    On construction it registers the instance in the process-wide InstanceRegistry: the first
    instance (or any instance that finds no live master) becomes the master, every other one a
    slave that registers with the master from a worker and then asks it for a device. A 200 ms
    tick on the message thread (from the process's one clock) takes the messages waiting in
    the own slot: the master accepts registrations, offers devices from its last completed
    device check and records what each slave took; a slave starts the workers that answer. The master also mirrors its list of
    found devices to the slaves. When the master closes, the live instance with the lowest id
    takes over.

    The message thread never waits for another instance: a message it cannot deliver yet stays
    where it is and is delivered on a later tick. Workers wait off the message thread, end as
    soon as the instance closes (and send nothing from then on, though a request to a device
    may still be finishing), and keep alive (shared ownership) everything they touch, so
    they can never use a freed object. The destructor waits for them only up to a limit. */
class PluginCommunication : private ProcessClock::Member
{
public:
    static constexpr int tickMs = 200;
    static constexpr int workerStopTimeoutMs = 2000;

    /** Registers the instance; this decides master or slave and, for a slave, reloads its
        saved device address. Message thread (or a thread that holds the message manager lock). */
    PluginCommunication (std::shared_ptr<GlobalData> globalDataToUse,
                         std::shared_ptr<TCPIP> tcpipToUse,
                         std::shared_ptr<SafeAndLoad> settingsToUse,
                         std::shared_ptr<const ProductProfile> profileToUse);

    /** Takes the instance out of the registry (another instance may become master) and waits
        for the own workers to end, at most workerStopTimeoutMs. Message thread. */
    ~PluginCommunication() override;

    /** One run of the 200 ms tick: take over as master when the master has gone, handle the
        own slot, mirror the device list, pass on the user's request for new offers. Message thread. */
    void Tick();

    /** Acts on a message taken from the own slot; clears the slot unless the message has to
        wait for a later tick. Message thread. */
    void HandleMessage (const InstanceRegistry::Message& message);

    /** The master answers a registration; false when the new instance's slot is still busy
        (the registration then waits in the own slot for the next tick). Message thread. */
    bool AcceptRegister (int sender);

    /** The master offers devices from its last completed check: the free ones, or all found
        ones when none is free. False (the request waits for a later tick) while no check has
        completed, a check runs or the requester's slot is busy. Message thread. */
    bool RequestedIp (int requester);

    /** The master records the device a slave reported. Message thread. */
    void IpSelected (const InstanceRegistry::Message& message);

    /** Writes a message into a slot if that slot is free; false otherwise. Any thread. */
    bool SendToSlot (PluginMessage code, int slot, std::vector<std::string> addresses = {});

    void ClearOwnSlot();
    /** The code in a slot: 0 free, -1 for a slot that is not served. */
    int ReadSlot (int slot) const;
    bool IsSlotBusy (int slot) const;
    /** The sender of the message in the own slot. */
    int GetSender() const;

    int GetOwnId() const noexcept;
    bool GetFreeOffered() const noexcept { return freeOffered; }

    /** True for an instance beyond the served ids: it takes no part in the exchange and
        searches its device on its own. */
    bool RunsOnItsOwn() const noexcept;

    /** True when no other instance of the process is registered. Ask before the instance
        leaves (the destructor takes it out of the registry). Message thread. */
    bool IsLastInstance() const;

private:
    //==============================================================================
    struct Endpoint;

    void ClockTick() override { Tick(); }
    int Register();
    void TakeOverAsMaster();
    void MirrorDeviceList();
    void PassOnOfferRequest();
    void StartWorker (const char* name, void (*body) (std::shared_ptr<Endpoint>));
    void StartReceiveIp (std::vector<std::string> offer);

    static void delegatorSlaveRegister (std::shared_ptr<Endpoint> endpoint);
    static void delegatorAcceptRegister (std::shared_ptr<Endpoint> endpoint);
    static void delegatorReceiveIP (std::shared_ptr<Endpoint> endpoint, bool freeOffer, std::vector<std::string> offer);

    std::shared_ptr<Endpoint> endpoint;
    juce::SharedResourcePointer<ProcessClock> clock;
    bool freeOffered = false;
    bool offerRequestPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginCommunication)
};
