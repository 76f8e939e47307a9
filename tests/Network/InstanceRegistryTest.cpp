#include "Network/InstanceRegistry.h"

#include <gtest/gtest.h>

namespace
{
using Message = InstanceRegistry::Message;

int Code (PluginMessage code)
{
    return (int) code;
}
} // namespace

TEST (InstanceRegistry, GivesEveryNewInstanceAnIdThatNoLiveInstanceHolds)
{
    InstanceRegistry registry;
    const auto first = registry.Join();
    EXPECT_EQ (first.id, 1);
    EXPECT_TRUE (first.master);
    EXPECT_EQ (registry.Join().id, 2);
    EXPECT_EQ (registry.Join().id, 3);

    // A closed slave's id is taken again; the live ones are never handed out twice.
    registry.Leave (2);
    const auto again = registry.Join();
    EXPECT_EQ (again.id, 2);
    EXPECT_FALSE (again.master);

    // The master goes: the live instance with the lowest id takes over. Id 1 stays free while
    // a master lives, since the master's settings folder is "1".
    registry.Leave (1);
    EXPECT_EQ (registry.GetMasterId(), 2);
    EXPECT_EQ (registry.Join().id, 4);
    EXPECT_EQ (registry.GetLiveCount(), 3);

    // Everybody gone: the next instance starts afresh as master with id 1.
    for (int id : { 2, 3, 4 })
        registry.Leave (id);
    EXPECT_EQ (registry.GetMasterId(), 0);
    const auto fresh = registry.Join();
    EXPECT_EQ (fresh.id, 1);
    EXPECT_TRUE (fresh.master);
}

TEST (InstanceRegistry, KeepsIdsWithinItsTablesAndServesOnlyTheFirstNineteen)
{
    InstanceRegistry registry;
    for (int id = 1; id <= InstanceRegistry::maxId; ++id)
        ASSERT_EQ (registry.Join().id, id);
    EXPECT_EQ (registry.Join().id, 0);
    EXPECT_EQ (registry.GetLiveCount(), InstanceRegistry::maxId);

    EXPECT_EQ (registry.ReadSlot (19).code, 0);
    EXPECT_EQ (registry.ReadSlot (20).code, -1);
    EXPECT_EQ (registry.ReadSlot (0).code, -1);
    EXPECT_EQ (registry.ReadSlot (500).code, -1);
    EXPECT_FALSE (registry.TrySend (20, { Code (PluginMessage::AcceptRegister), 1, {} }));
    EXPECT_FALSE (registry.TrySendToMaster ({ Code (PluginMessage::Register), 20, {} }));
    EXPECT_TRUE (registry.TrySendToMaster ({ Code (PluginMessage::Register), 19, {} }));

    // Instances beyond the served ids never become master, even when the master goes.
    for (int id = 1; id <= InstanceRegistry::maxServedId; ++id)
        registry.Leave (id);
    EXPECT_EQ (registry.GetMasterId(), 0);
    EXPECT_TRUE (registry.Join().master);
}

TEST (InstanceRegistry, NeverOverwritesOrMispairsAMessage)
{
    InstanceRegistry registry;
    for (int i = 0; i < 4; ++i)
        registry.Join();

    EXPECT_TRUE (registry.TrySend (2, { Code (PluginMessage::FreeIpsOffered), 1, { "127.0.0.2", "127.0.0.3" } }));
    EXPECT_FALSE (registry.TrySend (2, { Code (PluginMessage::AllIpsOffered), 1, { "127.0.0.4" } }));
    const auto waiting = registry.ReadSlot (2);
    EXPECT_EQ (waiting.code, Code (PluginMessage::FreeIpsOffered));
    EXPECT_EQ (waiting.sender, 1);
    EXPECT_EQ (waiting.addresses, (std::vector<std::string> { "127.0.0.2", "127.0.0.3" }));

    EXPECT_TRUE (registry.TrySendToMaster ({ Code (PluginMessage::IpSelected), 3, { "127.0.0.3" } }));
    EXPECT_FALSE (registry.TrySendToMaster ({ Code (PluginMessage::IpSelected), 4, { "127.0.0.4" } }));
    EXPECT_EQ (registry.ReadSlot (1).sender, 3);
    EXPECT_EQ (registry.ReadSlot (1).addresses, (std::vector<std::string> { "127.0.0.3" }));

    // Nothing comes from, or goes to, an instance that is not there, nor from the master to itself.
    registry.ClearSlot (1);
    EXPECT_FALSE (registry.TrySendToMaster ({ Code (PluginMessage::Register), 9, {} }));
    EXPECT_FALSE (registry.TrySendToMaster ({ Code (PluginMessage::Register), 1, {} }));
    EXPECT_FALSE (registry.TrySend (9, { Code (PluginMessage::AcceptRegister), 1, {} }));
    EXPECT_FALSE (registry.IsSlotBusy (1));
}

TEST (InstanceRegistry, HandsAWaitingRequestToTheNextMasterAndDropsOnesNobodyWaitsFor)
{
    InstanceRegistry registry;
    for (int i = 0; i < 3; ++i)
        registry.Join();

    ASSERT_TRUE (registry.TrySendToMaster ({ Code (PluginMessage::RequestIp), 3, {} }));
    registry.Leave (1);
    ASSERT_EQ (registry.GetMasterId(), 2);
    EXPECT_EQ (registry.ReadSlot (2).code, Code (PluginMessage::RequestIp));
    EXPECT_EQ (registry.ReadSlot (2).sender, 3);

    // A request whose sender has gone is dropped: its id goes to the next new instance,
    // which must not get that answer.
    registry.ClearSlot (2);
    ASSERT_TRUE (registry.TrySendToMaster ({ Code (PluginMessage::RequestIp), 3, {} }));
    registry.Leave (3);
    EXPECT_FALSE (registry.IsSlotBusy (2));
    EXPECT_EQ (registry.Join().id, 3);
    EXPECT_FALSE (registry.IsSlotBusy (2));
}

TEST (InstanceRegistry, ForgetsTheDeviceOfAnInstanceThatLeaves)
{
    InstanceRegistry registry;
    for (int i = 0; i < 3; ++i)
        registry.Join();

    registry.RecordDevice (2, "127.0.0.2");
    registry.RecordDevice (3, "127.0.0.3");
    registry.RecordDevice (7, "127.0.0.7"); // no such instance
    EXPECT_EQ (registry.DevicesInUse (1), (std::vector<std::string> { "127.0.0.2", "127.0.0.3" }));
    EXPECT_EQ (registry.DevicesInUse (3), (std::vector<std::string> { "127.0.0.2" }));

    registry.Leave (2);
    EXPECT_EQ (registry.DevicesInUse (1), (std::vector<std::string> { "127.0.0.3" }));
    EXPECT_EQ (registry.Join().id, 2);
    EXPECT_EQ (registry.DevicesInUse (1), (std::vector<std::string> { "127.0.0.3" }));
}
