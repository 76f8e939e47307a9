/*
 * Drives several PluginCommunication objects through the shared InstanceRegistry and the message
 * thread, with the test writing the master's device check results through Checked and watching the
 * dialog requests. Each Member pairs InstanceParts with its PluginCommunication; Add, Close and
 * TearDown touch them only on the message thread, and TearDown waits for every detached worker to
 * end. The exchange under test runs: a new instance posts Register to the master's slot, then
 * RequestIp, the master answers only from a completed check, and the slave's choice ends with the
 * device recorded in the registry. Busy slots must delay messages, never overwrite them.
 */
#include "Network/PluginCommunication.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Member : InstanceParts
{
    std::unique_ptr<PluginCommunication> communication;
};

int Count (const juce::String& text, const juce::String& part)
{
    int count = 0;
    // The search restarts one character past each hit, so overlapping matches are counted too.
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
        ++count;
    return count;
}

bool Holds (const InstanceRegistry::Message& message, PluginMessage code, int sender)
{
    // Matches only code and sender; the addresses are ignored.
    return message.code == (int) code && message.sender == sender;
}

// Instances that coordinate through the real registry and the real message loop, without
// processors: the tests play the device check's and the dialogs' parts.
class Instances : public testing::Test
{
protected:
    void TearDown() override
    {
        // Instances are cleared on the message thread, where they were made, and the test waits
        // until no detached worker runs.
        onMessageThread ([this] { members.clear(); });
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 5000));
    }

    // Made on the message thread, as the processor makes it.
    Member& Add()
    {
        auto member = std::make_unique<Member>();
        onMessageThread ([&] { member->communication = std::make_unique<PluginCommunication> (member->data, member->tcpip, member->settings, member->profile); });
        members.push_back (std::move (member));
        return *members.back();
    }

    void Close (Member& member)
    {
        onMessageThread ([&] { member.communication.reset(); });
    }

    // The lists a completed device check of the master leaves.
    static void Checked (GlobalData& data, const std::vector<std::string>& found, const std::vector<std::string>& free)
    {
        // The lists are 1-based; deviceChecksCompleted is raised only after lists and counts are
        // written, and until it rises the master makes no offer.
        for (size_t i = 0; i < found.size(); ++i)
            data.foundIps.Set ((int) i + 1, found[i]);
        data.foundCount = (int) found.size();
        for (size_t i = 0; i < free.size(); ++i)
            data.freeIps.Set ((int) i + 1, free[i]);
        data.freeCount = (int) free.size();
        ++data.deviceChecksCompleted;
    }

    juce::SharedResourcePointer<InstanceRegistry> registry;
    std::vector<std::unique_ptr<Member>> members;
};
} // namespace

TEST_F (Instances, TheMasterNeverWaitsForASlotAndAnswersOnlyFromACompletedCheck)
{
    auto& a = Add();
    ASSERT_TRUE (a.data->isMaster);
    EXPECT_EQ (a.data->instanceId, 1);

    Member* b = nullptr;
    onMessageThread ([&] {
        // Slot 2 is filled in the same message-thread call as Add, so the master finds the new
        // instance's slot taken when it wants to answer the registration.
        b = &Add();
        // The new instance's slot is busy with a message that nobody takes.
        EXPECT_TRUE (registry->TrySend (2, { 99, 1, {} }));
    });
    ASSERT_TRUE (waitUntil ([&] { return Holds (registry->ReadSlot (1), PluginMessage::Register, 2); }, 3000));

    onMessageThread ([&] {
        // Two ticks with slot 2 still taken: the master must keep the Register in its own slot
        // rather than drop it or overwrite slot 2.
        a.communication->Tick();
        a.communication->Tick();
    });
    EXPECT_TRUE (Holds (registry->ReadSlot (1), PluginMessage::Register, 2)) << "the registration waits; it is not lost";
    EXPECT_EQ (registry->ReadSlot (2).code, 99) << "nor is the message in the new instance's slot";

    // Freeing slot 2 lets the registration finish; the new instance then asks for an address,
    // which waits because no check has completed.
    registry->ClearSlot (2);
    ASSERT_TRUE (waitUntil ([&] { return Holds (registry->ReadSlot (1), PluginMessage::RequestIp, 2); }, 3000));
    onMessageThread ([&] { a.communication->Tick(); });
    EXPECT_TRUE (Holds (registry->ReadSlot (1), PluginMessage::RequestIp, 2)) << "no offer before a completed check";
    EXPECT_FALSE (registry->IsSlotBusy (2));

    // A completed check offering .7 alone lets the hand-out run through: the slave takes .7, saves
    // it, connects, and the master records it as in use.
    Checked (*a.data, { "127.0.0.7" }, { "127.0.0.7" });
    ASSERT_TRUE (waitUntil ([&] { return a.data->instanceIps.Get (2) == "127.0.0.7"; }, 3000));
    EXPECT_EQ (b->tcpip->GetIp(), "127.0.0.7");
    EXPECT_EQ (SavedAddressOf (2), "127.0.0.7");
    EXPECT_TRUE (b->data->connected.IsSet());
    EXPECT_FALSE (b->data->deviceFinderPending);
    EXPECT_EQ (registry->DevicesInUse (1), (std::vector<std::string> { "127.0.0.7" }));

    // The master logs each step just after taking it.
    ASSERT_TRUE (waitUntil ([] { return LogText ("Klangwolkendecke").contains ("1:::IP Selected:::PluginCommunication"); }, 1000));
    const auto log = LogText ("Klangwolkendecke");
    EXPECT_TRUE (log.contains ("35:::Plugin Count ist : 1:::PluginCommunication"));
    EXPECT_TRUE (log.contains ("35:::Plugin Count ist : 2:::PluginCommunication"));
    EXPECT_TRUE (log.contains ("1:::Accept Register:::PluginCommunication"));
    EXPECT_TRUE (log.contains ("1:::IP's zur abgabe bereit, geht an : 2 Message num : 13:::PluginCommunication"));
    // The workers log their ends in the other log folder, each waited on in turn.
    for (const char* line : { "Slave Register Thread ended", "Accept Register Thread ended", "Receive Ip Thread ended" })
        EXPECT_TRUE (waitUntil ([line] { return LogText ("Nebelhornkapellchen").contains (juce::String ("0:::") + line + ":::PluginCommunication"); }, 1000)) << line;
}

TEST_F (Instances, ARequestForNewOffersWaitsUntilTheMastersSlotIsFree)
{
    auto& a = Add();
    Checked (*a.data, { "127.0.0.7", "127.0.0.8" }, { "127.0.0.7", "127.0.0.8" });
    // Instance 2's saved address is .7, so it takes .7 from the offers without a dialog.
    SaveAddressOf (2, "127.0.0.7");
    auto& b = Add();
    ASSERT_TRUE (waitUntil ([&] { return a.data->instanceIps.Get (2) == "127.0.0.7"; }, 5000));

    // The master's slot is busy when the user asks for new offers, as the editor's search does.
    ASSERT_TRUE (waitUntil ([&] { return registry->TrySend (1, { 99, 1, {} }); }, 3000));
    // As the editor's search does: the instance is marked as searching and disconnected, and asks
    // for new offers while the master's slot is busy.
    b.data->deviceFinderPending = true;
    b.data->connected.Clear();
    b.data->requestOffers.Raise();
    onMessageThread ([&] { b.communication->Tick(); });
    EXPECT_EQ (registry->ReadSlot (1).code, 99) << "the message in the master's slot is not overwritten";

    registry->ClearSlot (1);
    // Once the slot is freed the held request goes through, so a second selection and a second
    // offer are logged.
    ASSERT_TRUE (waitUntil ([&] { return Count (LogText ("Klangwolkendecke"), "1:::IP Selected") == 2; }, 5000)) << "the request is not lost";
    EXPECT_EQ (Count (LogText ("Klangwolkendecke"), "IP's zur abgabe bereit, geht an : 2 Message num : 13"), 2);

    // Its own device, which the check found, is offered back: it stays where it was.
    EXPECT_EQ (a.data->instanceIps.Get (2), "127.0.0.7");
    EXPECT_EQ (b.tcpip->GetIp(), "127.0.0.7");
    EXPECT_EQ (SavedAddressOf (2), "127.0.0.7");
    EXPECT_TRUE (b.data->connected.IsSet());
}

TEST_F (Instances, AHandedOutDeviceIsTakenOverWhole)
{
    // The device reports to port 5000; the instance still holds the port of the one it had.
    const auto device = StartDevice ("127.0.0.7", "KWD0000007");
    const struct
    {
        const char* name;
        const char* saved;
        std::vector<std::string> found;
    } cases[] = {
        { "the only device offered", "", { "127.0.0.7" } },
        { "its saved device among the free ones", "127.0.0.7", { "127.0.0.7", "127.0.0.8" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SaveAddressOf (2, c.saved);
        auto& a = Add();
        auto& b = Add();
        // A stale port, so the test sees that taking over the device rewrites it to the device's
        // 5000.
        b.data->reportPort = 4999;
        // Both cases must end on .7: once as the only device, once as the saved one among two
        // free.
        Checked (*a.data, c.found, c.found);
        ASSERT_TRUE (waitUntil ([&] { return a.data->instanceIps.Get (2) == "127.0.0.7"; }, 5000));

        EXPECT_EQ (b.tcpip->GetIp(), "127.0.0.7");
        EXPECT_EQ (SavedAddressOf (2), "127.0.0.7");
        EXPECT_EQ (b.data->reportPort, 5000);
        EXPECT_EQ (b.data->GetSerial(), "KWD0000007");
        EXPECT_TRUE (b.data->connected.IsSet());
        EXPECT_TRUE (b.data->deviceTakenOver.IsSet()) << "the processor forgets the previous device's reports";
        EXPECT_TRUE (b.data->connectionChanged.IsSet()) << "an open editor shows the new device";

        // Clearing all members between cases lets the next case's first instance join as master
        // with id 1 again.
        onMessageThread ([this] { members.clear(); });
        ASSERT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 5000));
    }
}

TEST_F (Instances, TwoHandOutsAtOnceKeepTheirOwnOffersAndChoices)
{
    auto& a = Add();
    Checked (*a.data, { "127.0.0.7", "127.0.0.8", "127.0.0.9" }, { "127.0.0.7", "127.0.0.8", "127.0.0.9" });
    SaveAddressOf (2, "127.0.0.8");
    SaveAddressOf (3, "127.0.0.9");

    Member* b = nullptr;
    Member* c = nullptr;
    // Both slaves are added in one message-thread call, so their registrations and offers overlap.
    onMessageThread ([&] {
        b = &Add();
        c = &Add();
    });
    ASSERT_TRUE (waitUntil ([&] { return a.data->instanceIps.Get (2) == "127.0.0.8" && a.data->instanceIps.Get (3) == "127.0.0.9"; }, 5000));
    EXPECT_EQ (b->tcpip->GetIp(), "127.0.0.8");
    EXPECT_EQ (c->tcpip->GetIp(), "127.0.0.9");
    // Each saved address is among the free ones, so neither instance raises a dialog request.
    for (auto* member : { b, c })
        for (auto& request : member->data->dialogRequests)
            EXPECT_FALSE (request.IsSet());

    auto inUse = registry->DevicesInUse (1);
    std::sort (inUse.begin(), inUse.end());
    EXPECT_EQ (inUse, (std::vector<std::string> { "127.0.0.8", "127.0.0.9" }));
}

TEST_F (Instances, AWorkerWaitingForTheUsersChoiceEndsWhenItsInstanceCloses)
{
    auto& a = Add();
    Checked (*a.data, { "127.0.0.7", "127.0.0.8" }, { "127.0.0.7", "127.0.0.8" });
    auto& b = Add();

    // No saved address and two offers: the slave raises dialog request 2 and waits for the user's
    // choice, with the offers in broadcastIps.
    ASSERT_TRUE (waitUntil ([&] { return b.data->dialogRequests[2].IsSet() && b.data->choicePending.IsSet(); }, 5000));
    EXPECT_EQ (b.data->broadcastCount, 2);
    EXPECT_EQ (b.data->broadcastIps.Get (1), "127.0.0.7");
    EXPECT_EQ (b.data->broadcastIps.Get (2), "127.0.0.8");

    // Closing the waiting slave must end its worker, free its entry in the registry and clear the
    // master's record of its address.
    Close (b);
    EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 3000));
    EXPECT_TRUE (registry->DevicesInUse (1).empty());
    EXPECT_EQ (a.data->instanceIps.Get (2), "");
}

TEST_F (Instances, ABusyMasterStaysMasterAndTheLowestIdTakesOverWhenItCloses)
{
    auto& a = Add();
    // Slot 1 stays busy, so b cannot register, yet it must not become master while a lives.
    ASSERT_TRUE (registry->TrySend (1, { 99, 1, {} })); // the master's slot stays busy
    auto& b = Add();
    EXPECT_FALSE (waitUntil ([&] { return b.data->isMaster.load(); }, 1500)) << "never a second master";
    EXPECT_EQ (registry->GetMasterId(), 1);

    Close (a);
    ASSERT_TRUE (waitUntil ([&] { return b.data->isMaster.load(); }, 2000));
    EXPECT_TRUE (waitUntil ([] { return Count (LogText ("Klangwolkendecke"), "35:::Me is master:::") == 2; }, 1000));

    // A new instance gets an id no live instance holds and registers with the new master.
    auto& c = Add();
    // Id 1 stays free while a master lives, so c gets 3 and sends its RequestIp to slot 2, the new
    // master's.
    EXPECT_EQ (c.communication->GetOwnId(), 3);
    EXPECT_EQ (c.data->instanceNumber, 3);
    EXPECT_FALSE (c.data->isMaster);
    EXPECT_TRUE (waitUntil ([&] { return Holds (registry->ReadSlot (2), PluginMessage::RequestIp, 3); }, 3000));
}

TEST_F (Instances, AnInstanceBeyondTheServedIdsRunsOnItsOwn)
{
    // Fills the ids up to maxServedId; the last of them is still coordinated.
    for (int i = 1; i <= InstanceRegistry::maxServedId; ++i)
        Add();
    EXPECT_FALSE (members.back()->communication->RunsOnItsOwn());

    auto& own = Add();
    EXPECT_EQ (own.communication->GetOwnId(), InstanceRegistry::maxServedId + 1);
    EXPECT_TRUE (own.communication->RunsOnItsOwn());
    EXPECT_FALSE (own.data->isMaster);
    EXPECT_EQ (own.data->instanceNumber, InstanceRegistry::maxServedId + 1);
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("Instance 20 is beyond the coordinated instances and runs on its own"));
}
