#pragma once

#include "PluginMessage.h"

#include <juce_core/juce_core.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

/** The process-wide tables through which the plug-in instances of one host process find
    their master and pass each other messages: one message slot per instance id, the live ids,
    the master's id, the device each instance reported to the master, and the master's list of
    found devices. Shared by every instance through juce::SharedResourcePointer, so it lives
    from the first instance to the last (and as long as a worker of one still needs it).

    One lock covers everything, so a message's code, sender and addresses are always written
    and read together, and a message is only ever written into a free slot: nothing is
    overwritten. Any thread; no call waits for anything but that lock. */
class InstanceRegistry
{
public:
    /** Entries 0 to 99; ids 1 to 98 (no instance has id 0). */
    static constexpr int slotCount = 100;
    static constexpr int maxId = 98;

    /** Only instances with an id up to this take part in the exchange; the others run on
        their own. */
    static constexpr int maxServedId = 19;

    /** A message as it waits in its addressee's slot. Offers carry the offered addresses, a
        reported choice its one address, so every message keeps its own. */
    struct Message
    {
        int code = 0;
        int sender = 0;
        std::vector<std::string> addresses;
    };

    struct Membership
    {
        int id = 0;
        bool master = false;
    };

    InstanceRegistry() = default;

    /** Gives a new instance the lowest id that no live instance holds and makes it the master
        when no live master exists. While a master lives, id 1 is left out: the master's
        settings folder is "1", whatever its id. Id 0 when every id is taken. */
    Membership Join();

    /** Takes an instance out: frees its id, empties its slot and forgets its device. When it
        was the master, the live served instance with the lowest id becomes master and finds
        the message that waited for the old master in its own slot. */
    void Leave (int id);

    int GetMasterId() const;
    int GetLiveCount() const;
    bool IsLive (int id) const;

    /** The message in the slot of id: code 0 when the slot is free, -1 for an id that is not
        served (0, above maxServedId or outside the table). */
    Message ReadSlot (int id) const;
    bool IsSlotBusy (int id) const;
    void ClearSlot (int id);

    /** Writes the message into the slot of a live served instance, but only when that slot is
        free and the sender is a live served instance; false, and nothing written, otherwise. */
    bool TrySend (int slot, Message message);

    /** TrySend into the master's slot; false also when there is no master or the sender is
        the master itself. */
    bool TrySendToMaster (Message message);

    /** The master records the device an instance reported; forgotten when that instance leaves. */
    void RecordDevice (int id, std::string address);

    /** The recorded devices of every live instance except exceptId and alsoExceptId (empty
        ones left out). */
    std::vector<std::string> DevicesInUse (int exceptId, int alsoExceptId = 0) const;

    /** The device recorded for a live instance; empty when none is. */
    std::string DeviceOf (int id) const;

    /** The master's list of found devices, mirrored to the other instances. */
    void PublishDeviceList (std::vector<std::string> addresses);
    std::vector<std::string> GetDeviceList() const;

private:
    //==============================================================================
    static bool IsServed (int id) noexcept { return id > 0 && id <= maxServedId; }
    bool IsLiveLocked (int id) const noexcept { return id > 0 && id <= maxId && live[(size_t) id]; }
    bool TrySendLocked (int slot, Message message);

    mutable std::mutex lock;
    std::array<Message, slotCount> slots;
    std::array<bool, slotCount> live {};
    std::array<std::string, slotCount> devices;
    int masterId = 0;
    int liveCount = 0;
    std::vector<std::string> sharedDeviceList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceRegistry)
};
