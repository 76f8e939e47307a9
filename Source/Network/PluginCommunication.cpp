#include "PluginCommunication.h"

#include "Core/DetachedWorker.h"
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Core/SafeAndLoad.h"
#include "Network/DeviceTakeOver.h"
#include "Network/TCPIP.h"
#include "Core/WriteLog.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace
{
const char* const source = "PluginCommunication";
const char* const workerLogFolder = sharedLogFolder;

void LogWorker (const char* message, int line)
{
    WriteLog (0, message, source, line, workerLogFolder);
}

bool Contains (const std::vector<std::string>& list, const std::string& text)
{
    return std::find (list.begin(), list.end(), text) != list.end();
}

} // namespace

//==============================================================================
/** What the object shares with its workers: they hold it, never the object itself. */
struct PluginCommunication::Endpoint
{
    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<TCPIP> tcpip;
    std::shared_ptr<SafeAndLoad> settings;
    std::shared_ptr<const ProductProfile> profile;
    juce::SharedResourcePointer<InstanceRegistry> registry;
    int ownId = 0;
    std::atomic<bool> closing { false };
    std::atomic<int> workers { 0 };

    // Held while a worker sends and while the instance marks itself closing: a send that
    // found the instance open is over before it leaves the registry, so no worker that
    // outlives the close can speak under an id that a newer instance holds by then.
    std::mutex sendLock;

    /** Called by the destructor before the instance leaves the registry. Message thread. */
    void MarkClosing()
    {
        const std::lock_guard<std::mutex> guard (sendLock);
        closing = true;
    }

    bool IsMaster() const { return ownId != 0 && registry->GetMasterId() == ownId; }
    std::function<bool()> Closing() const
    {
        return [this] { return closing.load(); };
    }

    /** Sends a message to the master as soon as its slot is free, testing every stepMs.
        False when the instance closes first, or has become the master itself. Workers only. */
    bool SendToMasterWaiting (PluginMessage code, std::vector<std::string> addresses, int stepMs)
    {
        const auto send = [&] {
            const std::lock_guard<std::mutex> guard (sendLock);
            return ! closing && registry->TrySendToMaster ({ (int) code, ownId, addresses });
        };
        return DetachedWorker::WaitFor (send,
                                        stepMs,
                                        -1,
                                        [this] { return closing.load() || IsMaster(); });
    }
};

//==============================================================================
PluginCommunication::PluginCommunication (std::shared_ptr<GlobalData> globalDataToUse,
                                          std::shared_ptr<TCPIP> tcpipToUse,
                                          std::shared_ptr<SafeAndLoad> settingsToUse,
                                          std::shared_ptr<const ProductProfile> profileToUse)
    : endpoint (std::make_shared<Endpoint>())
{
    endpoint->globalData = std::move (globalDataToUse);
    endpoint->tcpip = std::move (tcpipToUse);
    endpoint->settings = std::move (settingsToUse);
    endpoint->profile = std::move (profileToUse);

    clock->Join (*this, tickMs);
    Register();
}

PluginCommunication::~PluginCommunication()
{
    endpoint->MarkClosing();
    clock->Leave (*this);
    endpoint->registry->Leave (endpoint->ownId);

    auto shared = endpoint;
    if (! DetachedWorker::WaitFor ([shared] { return shared->workers.load() == 0; }, 1, workerStopTimeoutMs))
        WriteLog (1, "Coordination workers still running at close", source, __LINE__, workerLogFolder);
}

int PluginCommunication::Register()
{
    auto& globalData = *endpoint->globalData;
    const auto membership = endpoint->registry->Join();
    endpoint->ownId = membership.id;
    globalData.instanceId = membership.id;
    globalData.registeredCount = membership.id;

    const auto& logFolder = endpoint->profile->productName;
    WriteLog (35, "Plugin Count ist : " + juce::String (endpoint->registry->GetLiveCount()), source, __LINE__, logFolder);

    if (membership.master)
    {
        globalData.isMaster = true;
        WriteLog (35, "Me is master", source, __LINE__, logFolder);
        return 1;
    }

    globalData.isMaster = false;
    globalData.instanceNumber = membership.id;
    endpoint->settings->LoadFiles (1);

    if (RunsOnItsOwn())
        WriteLog (35, "Instance " + juce::String (membership.id) + " is beyond the coordinated instances and runs on its own", source, __LINE__, logFolder);
    else
        StartWorker ("Slave Register", delegatorSlaveRegister);
    return 1;
}

int PluginCommunication::GetOwnId() const noexcept
{
    return endpoint->ownId;
}

bool PluginCommunication::RunsOnItsOwn() const noexcept
{
    return endpoint->ownId == 0 || endpoint->ownId > InstanceRegistry::maxServedId;
}

bool PluginCommunication::IsLastInstance() const
{
    // Counted while this instance is still in the registry (when it got an id at all).
    return endpoint->registry->GetLiveCount() <= (endpoint->registry->IsLive (endpoint->ownId) ? 1 : 0);
}

//==============================================================================
void PluginCommunication::Tick()
{
    if (! endpoint->globalData->isMaster && endpoint->IsMaster())
        TakeOverAsMaster();

    const auto message = endpoint->registry->ReadSlot (endpoint->ownId);
    if (message.code > 0)
        HandleMessage (message);

    MirrorDeviceList();
    PassOnOfferRequest();
}

void PluginCommunication::TakeOverAsMaster()
{
    // The master has closed and this is now the live instance with the lowest id: from the
    // next processor tick on it searches (unless connected) and checks for every instance.
    endpoint->globalData->isMaster = true;
    offerRequestPending = false;
    WriteLog (35, "Me is master", source, __LINE__, endpoint->profile->productName);
}

void PluginCommunication::MirrorDeviceList()
{
    auto& globalData = *endpoint->globalData;

    if (globalData.isMaster)
    {
        std::vector<std::string> names;
        const auto count = std::min (globalData.deviceNameCount.load(), InstanceRegistry::maxId);
        for (int i = 1; i <= count; ++i)
            names.push_back (globalData.deviceNames.Get (i));
        endpoint->registry->PublishDeviceList (std::move (names));
        return;
    }

    const auto names = endpoint->registry->GetDeviceList();
    const auto count = std::min ((int) names.size(), InstanceRegistry::maxId);
    for (int i = 1; i <= count; ++i)
        globalData.deviceNames.Set (i, names[(size_t) i - 1]);
    globalData.deviceNameCount = count;
}

void PluginCommunication::PassOnOfferRequest()
{
    // The request is kept until the master's slot is free, so it neither overwrites another
    // instance's message nor gets lost.
    if (endpoint->globalData->requestOffers.Take())
        offerRequestPending = ! endpoint->globalData->isMaster && ! RunsOnItsOwn();

    if (offerRequestPending && endpoint->registry->TrySendToMaster ({ (int) PluginMessage::RequestIpAgain, endpoint->ownId, {} }))
        offerRequestPending = false;
}

//==============================================================================
void PluginCommunication::HandleMessage (const InstanceRegistry::Message& message)
{
    const auto fromLiveOther = [&] { return message.sender != endpoint->ownId && endpoint->registry->IsLive (message.sender); };

    switch ((PluginMessage) message.code)
    {
        case PluginMessage::Register:
        case PluginMessage::RequestIp:
        case PluginMessage::RequestIpAgain:
        case PluginMessage::IpSelected:
            // Nobody is left to answer to (or the message is this instance's own, from before
            // it took over as master).
            if (! fromLiveOther())
            {
                ClearOwnSlot();
                return;
            }
            if (message.code == (int) PluginMessage::Register)
                AcceptRegister (message.sender);
            else if (message.code == (int) PluginMessage::IpSelected)
                IpSelected (message);
            else
                RequestedIp (message.sender);
            return;

        case PluginMessage::AcceptRegister:
            ClearOwnSlot();
            StartWorker ("Accept Register", delegatorAcceptRegister);
            return;

        case PluginMessage::FreeIpsOffered:
        case PluginMessage::AllIpsOffered:
            freeOffered = message.code == (int) PluginMessage::FreeIpsOffered;
            ClearOwnSlot();
            StartReceiveIp (message.addresses);
            return;

        case PluginMessage::SelectionDone:
            ClearOwnSlot();
            return;
    }
    // Any other code is ignored and stays in the slot.
}

bool PluginCommunication::AcceptRegister (int sender)
{
    // Sent before the registration is cleared: an answer that cannot be delivered yet leaves
    // the registration in the own slot for the next tick, and the message thread never waits.
    if (! SendToSlot (PluginMessage::AcceptRegister, sender))
        return false;

    ClearOwnSlot();
    WriteLog (endpoint->ownId, "Accept Register", source, __LINE__, endpoint->profile->productName);
    return true;
}

namespace
{
struct Offer
{
    PluginMessage code;
    std::vector<std::string> addresses;
};

std::vector<std::string> ReadList (const DeviceList& list, int count)
{
    std::vector<std::string> entries;
    for (int i = 1; i <= std::min (count, InstanceRegistry::maxId); ++i)
        entries.push_back (list.Get (i));
    return entries;
}

// The offer from the last completed device check, or nothing while no check has completed
// or one is running (also when one started while the lists were read). The requester's own
// device, when that check found it and no other instance uses it, counts as free: an instance
// that asks again gets it back instead of being moved to another device.
std::optional<Offer> OfferFromLastCheck (const GlobalData& globalData, const std::vector<std::string>& inUse, const std::string& requestersOwn)
{
    const auto completed = globalData.deviceChecksCompleted.load();
    if (completed == 0 || ! globalData.deviceCheckDone)
        return std::nullopt;

    const auto found = ReadList (globalData.foundIps, globalData.foundCount);
    auto free = ReadList (globalData.freeIps, globalData.freeCount);
    if (! globalData.deviceCheckDone || globalData.deviceChecksCompleted != completed)
        return std::nullopt;

    // A device that another instance took since that check is no longer free.
    free.erase (std::remove_if (free.begin(), free.end(), [&] (const auto& ip) { return Contains (inUse, ip); }), free.end());
    if (! requestersOwn.empty() && Contains (found, requestersOwn) && ! Contains (inUse, requestersOwn) && ! Contains (free, requestersOwn))
        free.insert (free.begin(), requestersOwn);

    if (! free.empty())
        return Offer { PluginMessage::FreeIpsOffered, std::move (free) };
    return Offer { PluginMessage::AllIpsOffered, found };
}
} // namespace

bool PluginCommunication::RequestedIp (int requester)
{
    auto& globalData = *endpoint->globalData;
    auto inUse = endpoint->registry->DevicesInUse (endpoint->ownId, requester);
    inUse.push_back (globalData.instanceIps.Get (1));

    auto offer = OfferFromLastCheck (globalData, inUse, endpoint->registry->DeviceOf (requester));
    if (! offer || ! SendToSlot (offer->code, requester, offer->addresses))
        return false;

    ClearOwnSlot();
    WriteLog (endpoint->ownId,
              "IP's zur abgabe bereit, geht an : " + juce::String (requester) + " Message num : " + juce::String ((int) offer->code),
              source,
              __LINE__,
              endpoint->profile->productName);
    return true;
}

void PluginCommunication::IpSelected (const InstanceRegistry::Message& message)
{
    auto& globalData = *endpoint->globalData;
    const auto selection = message.addresses.empty() ? std::string() : message.addresses.front();

    ClearOwnSlot();
    globalData.registeredCount = message.sender;
    globalData.instanceIps.Set (message.sender, selection);
    endpoint->registry->RecordDevice (message.sender, selection);
    SendToSlot (PluginMessage::SelectionDone, endpoint->ownId);
    WriteLog (endpoint->ownId, "IP Selected", source, __LINE__, endpoint->profile->productName);
}

//==============================================================================
bool PluginCommunication::SendToSlot (PluginMessage code, int slot, std::vector<std::string> addresses)
{
    return endpoint->registry->TrySend (slot, { (int) code, endpoint->ownId, std::move (addresses) });
}

void PluginCommunication::ClearOwnSlot()
{
    endpoint->registry->ClearSlot (endpoint->ownId);
}

int PluginCommunication::ReadSlot (int slot) const
{
    return endpoint->registry->ReadSlot (slot).code;
}

bool PluginCommunication::IsSlotBusy (int slot) const
{
    return endpoint->registry->IsSlotBusy (slot);
}

int PluginCommunication::GetSender() const
{
    return endpoint->registry->ReadSlot (endpoint->ownId).sender;
}

//==============================================================================
void PluginCommunication::StartWorker (const char* name, void (*body) (std::shared_ptr<Endpoint>))
{
    auto shared = endpoint;
    ++shared->workers;
    if (! DetachedWorker::Start (name, [shared, body] {
            body (shared);
            --shared->workers;
        }))
        --shared->workers;
}

void PluginCommunication::StartReceiveIp (std::vector<std::string> offer)
{
    auto shared = endpoint;
    ++shared->workers;
    if (! DetachedWorker::Start ("Receive Ip", [shared, freeOffer = freeOffered, offer = std::move (offer)] {
            delegatorReceiveIP (shared, freeOffer, offer);
            --shared->workers;
        }))
        --shared->workers;
}

void PluginCommunication::delegatorSlaveRegister (std::shared_ptr<Endpoint> endpoint)
{
    LogWorker ("Slave Register Thread started", __LINE__);
    endpoint->SendToMasterWaiting (PluginMessage::Register, {}, 10);
    LogWorker ("Slave Register Thread ended", __LINE__);
}

void PluginCommunication::delegatorAcceptRegister (std::shared_ptr<Endpoint> endpoint)
{
    LogWorker ("Accept Register Thread started", __LINE__);
    endpoint->SendToMasterWaiting (PluginMessage::RequestIp, {}, 1);
    LogWorker ("Accept Register Thread ended", __LINE__);
}

namespace
{
// The handed-out device becomes the instance's device, the way every change of device goes;
// the instance counts as connected and its search is over.
void TakeDevice (GlobalData& globalData, TCPIP& tcpip, const std::string& address, const std::string& logFolder)
{
    const auto line = __LINE__;
    DeviceTakeOver::Run (tcpip, globalData, address, { source, logFolder, line, line, line, line, line, line, line });
    globalData.SetDeviceFinderDone();
    globalData.SetConnected();
}
} // namespace

void PluginCommunication::delegatorReceiveIP (std::shared_ptr<Endpoint> endpoint, bool freeOffer, std::vector<std::string> offer)
{
    LogWorker ("Receive Ip Thread started", __LINE__);
    auto& globalData = *endpoint->globalData;
    auto& tcpip = *endpoint->tcpip;

    // Lets the user choose among the offered devices in the editor's dialog; nothing when the
    // instance closes first. The dialog takes the chosen device over (and the processor marks
    // the instance connected once the device answers); a choice that was not OK chose nothing.
    const auto askUser = [&] (GlobalData::DialogRequest dialog) -> std::optional<std::string> {
        for (size_t i = 0; i < offer.size(); ++i)
            globalData.broadcastIps.Set ((int) i + 1, offer[i]);
        globalData.broadcastCount = (int) offer.size();

        // Pending first: a dialog answered at once must find something to clear.
        globalData.chosenIp.Set ({});
        globalData.choicePending.Raise();
        globalData.Request (dialog).Raise();
        if (! DetachedWorker::WaitFor ([&] { return ! globalData.choicePending.IsSet(); }, 5, -1, endpoint->Closing()))
            return std::nullopt;
        return globalData.chosenIp.Get();
    };

    const auto choose = [&]() -> std::optional<std::string> {
        if (freeOffer)
        {
            if (! DetachedWorker::WaitFor ([&] { return globalData.deviceFinderPending.load(); }, 5, -1, endpoint->Closing()))
                return std::nullopt;

            endpoint->settings->LoadFiles (1);
            const auto saved = globalData.GetIp();
            if (Contains (offer, saved))
            {
                TakeDevice (globalData, tcpip, saved, endpoint->profile->productName);
                globalData.repaintRequest.Raise();
                return saved;
            }
            if (offer.size() > 1)
                return askUser (GlobalData::DialogRequest::chooseDevice);
        }
        else if (offer.size() > 1)
            return askUser (GlobalData::DialogRequest::allOccupied);

        if (offer.size() == 1)
        {
            TakeDevice (globalData, tcpip, offer.front(), endpoint->profile->productName);
            return offer.front();
        }
        return std::string(); // nothing offered: no device, and the master learns so
    };

    if (const auto selection = choose())
        endpoint->SendToMasterWaiting (PluginMessage::IpSelected, { *selection }, 10);

    LogWorker ("Receive Ip Thread ended", __LINE__);
}
