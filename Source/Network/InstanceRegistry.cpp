/*
 * Keeps the registry's tables under one mutex. Join and Leave hand out ids and move the master
 * role. TrySend and TrySendToMaster write a message only into a free slot, which its addressee
 * reads with ReadSlot and frees with ClearSlot. The device tables hold the address each instance
 * reported and the master's published list.
 */
#include "InstanceRegistry.h"

InstanceRegistry::Membership InstanceRegistry::Join()
{
    const std::lock_guard<std::mutex> guard (lock);

    // The id search starts at 1 only while there is no master; otherwise id 1 is skipped.
    const bool becomesMaster = masterId == 0;
    for (int id = becomesMaster ? 1 : 2; id <= maxId; ++id)
    {
        if (live[(size_t) id])
            continue;

        live[(size_t) id] = true;
        // The slot and the device are reset, so nothing left behind by an earlier holder of this
        // id carries over.
        slots[(size_t) id] = {};
        devices[(size_t) id].clear();
        ++liveCount;

        // An instance that cannot take part in the exchange never becomes master.
        if (becomesMaster && IsServed (id))
            masterId = id;
        return { id, masterId == id };
    }
    // All 98 ids are live.
    return { 0, false };
}

void InstanceRegistry::Leave (int id)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (! IsLiveLocked (id))
        return;

    // The leaver's waiting message is kept aside in case it has to pass to a new master.
    auto waiting = std::move (slots[(size_t) id]);
    slots[(size_t) id] = {};
    devices[(size_t) id].clear();
    live[(size_t) id] = false;
    --liveCount;

    // A request it sent may still wait for the master: nobody is left to answer to, and its
    // id may go to a new instance, which must not get that answer.
    if (masterId != 0 && slots[(size_t) masterId].sender == id)
        slots[(size_t) masterId] = {};

    if (id != masterId)
        return;

    masterId = 0;
    // Only served ids are considered. When no served instance is live, masterId stays 0 until a
    // later Join.
    for (int candidate = 1; candidate <= maxServedId; ++candidate)
    {
        if (live[(size_t) candidate])
        {
            masterId = candidate;
            // A message the old master did not take yet is the new master's to answer,
            // unless nobody waits for the answer any more.
            if (waiting.code != 0 && IsLiveLocked (waiting.sender))
                slots[(size_t) candidate] = std::move (waiting);
            return;
        }
    }
}

int InstanceRegistry::GetMasterId() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return masterId;
}

int InstanceRegistry::GetLiveCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return liveCount;
}

bool InstanceRegistry::IsLive (int id) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return IsLiveLocked (id);
}

InstanceRegistry::Message InstanceRegistry::ReadSlot (int id) const
{
    // IsServed is static, so this check runs before the lock is taken.
    if (! IsServed (id))
        return { -1, 0, {} };

    const std::lock_guard<std::mutex> guard (lock);
    return slots[(size_t) id];
}

bool InstanceRegistry::IsSlotBusy (int id) const
{
    // Only the table bounds are checked; any id from 0 to 99 is accepted, whether served or live.
    if (id < 0 || id >= slotCount)
        return false;

    const std::lock_guard<std::mutex> guard (lock);
    return slots[(size_t) id].code != 0;
}

void InstanceRegistry::ClearSlot (int id)
{
    // The addressee calls this after reading its message, which frees the slot for the next
    // sender.
    if (id < 0 || id >= slotCount)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    slots[(size_t) id] = {};
}

bool InstanceRegistry::TrySendLocked (int slot, Message message)
{
    // Code 0 marks a free slot, so a message with code 0 is refused.
    if (! IsServed (slot) || ! IsLiveLocked (slot) || ! IsServed (message.sender) || ! IsLiveLocked (message.sender) || message.code == 0)
        return false;

    auto& target = slots[(size_t) slot];
    // A busy slot refuses the message, and the sender has to try again later.
    if (target.code != 0)
        return false;

    target = std::move (message);
    return true;
}

bool InstanceRegistry::TrySend (int slot, Message message)
{
    const std::lock_guard<std::mutex> guard (lock);
    return TrySendLocked (slot, std::move (message));
}

bool InstanceRegistry::TrySendToMaster (Message message)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (masterId == 0 || message.sender == masterId)
        return false;
    return TrySendLocked (masterId, std::move (message));
}

void InstanceRegistry::RecordDevice (int id, std::string address)
{
    const std::lock_guard<std::mutex> guard (lock);
    // A message for an id that has left is dropped, so a late report cannot outlive Leave.
    if (IsLiveLocked (id))
        devices[(size_t) id] = std::move (address);
}

std::vector<std::string> InstanceRegistry::DevicesInUse (int exceptId, int alsoExceptId) const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<std::string> inUse;
    // Passing 0 as an except id excludes nothing, since no instance has id 0.
    for (int id = 1; id <= maxId; ++id)
        if (id != exceptId && id != alsoExceptId && live[(size_t) id] && ! devices[(size_t) id].empty())
            inUse.push_back (devices[(size_t) id]);
    return inUse;
}

std::string InstanceRegistry::DeviceOf (int id) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return IsLiveLocked (id) ? devices[(size_t) id] : std::string();
}

void InstanceRegistry::PublishDeviceList (std::vector<std::string> addresses)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The whole list is replaced, not merged.
    sharedDeviceList = std::move (addresses);
}

std::vector<std::string> InstanceRegistry::GetDeviceList() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return sharedDeviceList;
}
