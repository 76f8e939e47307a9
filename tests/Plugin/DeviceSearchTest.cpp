#include "Plugin/PluginProcessor.h"

#include "Core/DetachedWorker.h"
#include "DeviceTestSupport.h"
#include "Network/MasterDeviceChecker.h"
#include "Network/PluginCommunication.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One to four plug-in instances in this process, made and closed on the message thread,
// with simulated devices on 127.0.0.2, 127.0.0.3, ... that the instances find by discovery.
class ProcessorInstances : public testing::Test
{
protected:
    void TearDown() override
    {
        onMessageThread ([this] { processors.clear(); });
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 10000)) << "a worker outlived its instance";
    }

    void StartDevices (int count)
    {
        for (int i = 2; i < 2 + count; ++i)
            devices.push_back (StartDevice (Address (i), "KWD000000" + std::to_string (i)));
    }

    static std::string Address (int lastPart) { return "127.0.0." + std::to_string (lastPart); }

    KlangwolkendeckeProcessor& Open()
    {
        onMessageThread ([this] { processors.push_back (std::make_unique<KlangwolkendeckeProcessor>()); });
        return *processors.back();
    }

    void Close (KlangwolkendeckeProcessor& processor)
    {
        onMessageThread ([&] {
            processors.erase (std::find_if (processors.begin(), processors.end(), [&] (const auto& p) { return p.get() == &processor; }));
        });
    }

    int MasterCount() const
    {
        int masters = 0;
        for (const auto& p : processors)
            masters += p->GetGlobalData().isMaster ? 1 : 0;
        return masters;
    }

    static bool ConnectedTo (KlangwolkendeckeProcessor& processor, const std::string& address)
    {
        return processor.GetGlobalData().connected.IsSet() && processor.GetTcpip().GetIp() == address;
    }

    // The checker belongs to the message thread.
    static bool HasChecker (KlangwolkendeckeProcessor& processor)
    {
        return onMessageThreadResult ([&] { return processor.GetDeviceChecker() != nullptr; });
    }

    static bool RecordedOn (KlangwolkendeckeProcessor& master, int id, const std::string& address)
    {
        return master.GetGlobalData().instanceIps.Get (id) == address;
    }

    static std::set<std::string> Offered (GlobalData& data)
    {
        std::set<std::string> offered;
        for (int i = 1; i <= data.broadcastCount; ++i)
            offered.insert (data.broadcastIps.Get (i));
        return offered;
    }

    // Answers a device-choice dialog the way the editor's dialog does.
    static void Choose (KlangwolkendeckeProcessor& processor, const std::string& address)
    {
        processor.GetGlobalData().ChooseDevice (address);
    }

    const Platform::ScopedInterfaceProvider loopback = LoopbackAsAdapter();
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    std::vector<std::unique_ptr<KlangwolkendeckeProcessor>> processors;
};
} // namespace

TEST_F (ProcessorInstances, TheMasterHandsOutTheDevicesNoOtherInstanceUses)
{
    StartDevices (4);
    SaveAddressOf (1, Address (2));
    SaveAddressOf (2, Address (3));
    SaveAddressOf (3, Address (3));

    auto& a = Open();
    auto& b = Open();
    EXPECT_TRUE (a.GetGlobalData().isMaster);
    EXPECT_EQ (a.GetCommunication().GetOwnId(), 1);
    EXPECT_FALSE (b.GetGlobalData().isMaster);
    EXPECT_TRUE (waitUntil ([] { return LogText ("Nebelhornkapellchen").contains ("Accept Register Thread ended"); }, 2000))
        << "the second instance registers within about two of the master's ticks";

    // The master finds its saved device; the slave keeps its own, which is free.
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (a, Address (2)) && ConnectedTo (b, Address (3)); }, 20000));
    ASSERT_TRUE (waitUntil ([&] { return RecordedOn (a, 2, Address (3)); }, 5000));
    for (auto& request : b.GetGlobalData().dialogRequests)
        EXPECT_FALSE (request.IsSet());

    // A slave whose saved device is taken is offered the free ones and asks its user.
    auto& c = Open();
    auto& choice = c.GetGlobalData();
    ASSERT_TRUE (waitUntil ([&] { return choice.dialogRequests[2].IsSet() && choice.choicePending.IsSet(); }, 10000));
    EXPECT_EQ (Offered (choice), (std::set<std::string> { Address (4), Address (5) }));
    Choose (c, Address (5));
    ASSERT_TRUE (waitUntil ([&] { return RecordedOn (a, 3, Address (5)); }, 5000));
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (c, Address (5)); }, 10000)) << "the chosen free device is taken over and connected";
    EXPECT_EQ (c.GetGlobalData().GetSerial(), "KWD0000005");

    // Every instance kept its own settings folder, and there is one master.
    EXPECT_EQ (SavedAddressOf (1), Address (2));
    EXPECT_EQ (SavedAddressOf (2), Address (3));
    EXPECT_EQ (SavedAddressOf (3), Address (5));
    EXPECT_EQ (MasterCount(), 1);
}

TEST_F (ProcessorInstances, WithEveryDeviceTakenASlaveIsOfferedAllOfThem)
{
    StartDevices (2);
    SaveAddressOf (1, Address (2));
    SaveAddressOf (2, Address (3));

    auto& a = Open();
    auto& b = Open();
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (b, Address (3)) && RecordedOn (a, 2, Address (3)); }, 20000));

    auto& c = Open();
    auto& choice = c.GetGlobalData();
    ASSERT_TRUE (waitUntil ([&] { return choice.dialogRequests[3].IsSet() && choice.choicePending.IsSet(); }, 10000));
    EXPECT_FALSE (choice.dialogRequests[2].IsSet());
    EXPECT_EQ (Offered (choice), (std::set<std::string> { Address (2), Address (3) }));

    Choose (c, Address (2));
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (c, Address (2)) && RecordedOn (a, 3, Address (2)); }, 5000));
}

TEST_F (ProcessorInstances, TheMastersListsFollowDevicesThatAppearAndVanish)
{
    StartDevices (1);
    SaveAddressOf (1, Address (2));
    auto& a = Open();
    auto& b = Open();
    auto& master = a.GetGlobalData();
    auto& slave = b.GetGlobalData();
    ASSERT_TRUE (waitUntil ([&] { return master.deviceChecksCompleted >= 1 && slave.deviceNameCount == 1; }, 15000));
    EXPECT_EQ (slave.deviceNames.Get (1), Address (2));

    // The check's own 10 s timer finds a device that appears.
    devices.push_back (StartDevice (Address (3), "KWD0000003"));
    ASSERT_TRUE (waitUntil ([&] { return master.foundCount == 2 && slave.deviceNameCount == 2; }, 20000));
    EXPECT_EQ (master.freeCount, 1);
    EXPECT_EQ (master.freeIps.Get (1), Address (3));

    devices.back()->Stop();
    onMessageThread ([&] { a.GetDeviceChecker()->Start(); });
    ASSERT_TRUE (waitUntil ([&] { return master.foundCount == 1 && slave.deviceNameCount == 1; }, 10000));
    EXPECT_EQ (master.freeCount, 0);
}

TEST_F (ProcessorInstances, AMasterWithoutItsDeviceStillChecksAndHandsOut)
{
    StartDevices (2);
    // The master knows the serial of a device that is not there, and has no saved address.
    const auto settingsFile = AddressFileOf (1).getSiblingFile ("GuiSettings.txt");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText ("Size = 0.1;\r\nKnob Resolution = 0;\r\nSerial = KWD0000009;\r\nFPS = 30;\r\nZeroPreset = 1;\r\nMonoMode = 0;\r\n"));
    SaveAddressOf (2, Address (3));

    auto& a = Open();
    auto& b = Open();
    ASSERT_TRUE (waitUntil ([&] { return a.GetGlobalData().dialogRequests[0].IsSet(); }, 10000)) << "the master's search asks its user";
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (b, Address (3)); }, 15000)) << "the slave gets its device all the same";
    EXPECT_FALSE (a.GetGlobalData().connected.IsSet());
    EXPECT_TRUE (HasChecker (a));
}

TEST_F (ProcessorInstances, ClosingInAnyOrderLeavesOneMasterAndNoWorker)
{
    StartDevices (4);
    for (int instance = 1; instance <= 4; ++instance)
        SaveAddressOf (instance, Address (instance + 1));

    auto& a = Open();
    auto& b = Open();
    auto& c = Open();
    auto& d = Open();
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (a, Address (2)) && ConnectedTo (b, Address (3)) && ConnectedTo (c, Address (4)) && ConnectedTo (d, Address (5)); },
                            30000));

    // The master goes first: the instance with the lowest id takes over and checks.
    Close (a);
    ASSERT_TRUE (waitUntil ([&] { return b.GetGlobalData().isMaster && HasChecker (b); }, 5000));
    EXPECT_EQ (MasterCount(), 1);

    // A new instance gets the id (and so the settings folder) of the one that closed, never
    // that of a live one, and a device from the new master.
    Close (c);
    auto& e = Open();
    EXPECT_EQ (e.GetCommunication().GetOwnId(), 3);
    EXPECT_EQ (e.GetGlobalData().instanceNumber, 3);
    ASSERT_TRUE (waitUntil ([&] { return e.GetGlobalData().connected.IsSet(); }, 15000));

    Close (d);
    Close (b);
    ASSERT_TRUE (waitUntil ([&] { return e.GetGlobalData().isMaster && HasChecker (e); }, 5000));
    Close (e);
}

TEST_F (ProcessorInstances, ClosingDuringASearchEndsTheSearch)
{
    // The master's saved device never accepts a connection: its search would probe it for
    // seconds (5 s per probe). How long the close takes is a benchmark figure.
    DeviceSim::DeviceFaults silent;
    silent.silent = true;
    devices.push_back (StartDevice (Address (2), "KWD0000002", silent));
    SaveAddressOf (1, Address (2));

    auto& a = Open();
    ASSERT_TRUE (waitUntil ([&] { return a.GetGlobalData().deviceSearchRunning == 1; }, 5000));
    // The flag goes up before the search's worker runs, and a silent device shows nothing of a
    // probe; two seconds into the first 5 s probe the worker is inside it even on a busy machine
    // (closed earlier, the worker would not search at all).
    juce::Thread::sleep (2000);
    Close (a);

    // The close ends the probe under way; the search sees the shut-down and ends, on what
    // it holds, without asking anyone anything (no worker is left: see TearDown).
    EXPECT_TRUE (waitUntil ([] { return LogText ("Nebelhornkapellchen").contains ("DeviceFinderForceQuit1"); }, 20000));
    EXPECT_TRUE (waitUntil ([] { return LogText ("Klangwolkendecke").contains ("-2:::CheckAndLoad Result"); }, 20000));
    EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 20000));
    EXPECT_FALSE (LogText ("Klangwolkendecke").contains ("Mit Broadcast Device gefunden"));
}

TEST_F (ProcessorInstances, ASlaveThatLostItsDeviceSearchesWhenItBecomesMaster)
{
    // Two reporting devices, on report ports of their own.
    for (int i = 2; i <= 3; ++i)
    {
        DeviceSim::DeviceConfig config;
        config.address = Address (i);
        config.identity.serial = "KWD000000" + std::to_string (i);
        config.reportPort = 5000 + i;
        devices.push_back (std::make_unique<SimulatedDevice> (config));
        ASSERT_TRUE (devices.back()->Start()) << devices.back()->GetError();
    }
    SaveAddressOf (1, Address (2));
    SaveAddressOf (2, Address (3));

    auto& a = Open();
    auto& b = Open();
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (b, Address (3)) && b.IsReportReceived(); }, 20000));

    // The slave's device goes away: after its empty polls the slave counts as disconnected.
    DeviceSim::DeviceFaults gone;
    gone.refusing = true;
    gone.zeroByteDatagrams = true;
    devices.back()->SetFaults (gone);
    ASSERT_TRUE (waitUntil ([&] { return ! b.GetGlobalData().connected.IsSet(); }, 20000));

    // The master closes; the slave takes over and, having no device, searches and checks.
    Close (a);
    ASSERT_TRUE (waitUntil ([&] { return b.GetGlobalData().isMaster.load(); }, 5000));
    EXPECT_TRUE (waitUntil ([&] { return HasChecker (b); }, 20000));
}

TEST_F (ProcessorInstances, ANewInstanceWithoutASavedDeviceChoosesAmongTheFreeOnesWheneverItComes)
{
    // The devices answer the discovery one after the other; the master has the first.
    for (int i = 0; i < 3; ++i)
    {
        DeviceSim::DeviceFaults late;
        late.discoveryDelayMs = 150 * i;
        devices.push_back (StartDevice (Address (2 + i), "KWD000000" + std::to_string (2 + i), late));
    }
    SaveAddressOf (1, Address (2));
    auto& a = Open();
    auto& master = a.GetGlobalData();
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (a, Address (2)) && master.deviceChecksCompleted >= 1 && master.deviceCheckDone; }, 20000));

    for (const bool duringACheck : { true, false, true, false })
    {
        SCOPED_TRACE (duringACheck ? "created while the master's check runs" : "created between checks");
        if (duringACheck)
        {
            onMessageThread ([&] { a.GetDeviceChecker()->Start(); });
            ASSERT_FALSE (master.deviceCheckDone);
        }
        auto& b = Open();
        auto& asking = b.GetGlobalData();
        ASSERT_TRUE (waitUntil ([&] { return asking.choicePending.IsSet() || asking.connected.IsSet(); }, 15000));
        EXPECT_TRUE (asking.Request (GlobalData::DialogRequest::chooseDevice).IsSet());
        EXPECT_FALSE (asking.connected.IsSet());
        EXPECT_EQ (Offered (asking), (std::set<std::string> { Address (3), Address (4) }));
        Close (b);
        ASSERT_TRUE (AddressFileOf (2).deleteFile());
        ASSERT_TRUE (waitUntil ([&] { return master.deviceCheckDone.load(); }, 10000));
    }
}

TEST_F (ProcessorInstances, AClosedInstancesHandOutNeverSpeaksForTheInstanceThatGetsItsIdNext)
{
    // The second device answers every page after 3 s: an instance that takes it over is still
    // in the take-over seconds after it was closed.
    DeviceSim::DeviceFaults slow;
    slow.slowAnswerMs = 3000;
    devices.push_back (StartDevice (Address (2), "KWD0000002"));
    devices.push_back (StartDevice (Address (3), "KWD0000003", slow));
    devices.push_back (StartDevice (Address (4), "KWD0000004"));
    SaveAddressOf (1, Address (2));
    SaveAddressOf (2, Address (3));

    auto& a = Open();
    auto& master = a.GetGlobalData();
    ASSERT_TRUE (waitUntil ([&] { return ConnectedTo (a, Address (2)) && master.deviceChecksCompleted >= 1 && master.deviceCheckDone; }, 20000));

    // A short-lived instance (a host's scan makes one) keeps its saved device, which is free,
    // and is closed while it takes that device over.
    auto& scanned = Open();
    ASSERT_EQ (scanned.GetCommunication().GetOwnId(), 2);
    ASSERT_TRUE (waitUntil ([&] { return Asked (*devices[1], "/dinfo"); }, 10000));
    Close (scanned);

    // The instance the user keeps gets the same id and has no saved device: it is offered the
    // free devices and asks its user, who has not answered yet.
    ASSERT_TRUE (AddressFileOf (2).deleteFile());
    auto& kept = Open();
    ASSERT_EQ (kept.GetCommunication().GetOwnId(), 2);
    auto& asking = kept.GetGlobalData();
    ASSERT_TRUE (waitUntil ([&] { return asking.choicePending.IsSet(); }, 10000));

    // The closed instance's take-over outlived its close and ends meanwhile; nothing it took
    // counts as the kept instance's device, in the master's records or in its settings folder.
    ASSERT_TRUE (LogText ("Nebelhornkapellchen").contains ("Coordination workers still running at close"));
    const auto handOutsEnded = [] {
        const auto log = LogText ("Nebelhornkapellchen");
        int ended = 0;
        for (auto at = log.indexOf ("Receive Ip Thread ended"); at >= 0; at = log.indexOf (at + 1, "Receive Ip Thread ended"))
            ++ended;
        return ended;
    };
    ASSERT_TRUE (waitUntil ([&] { return handOutsEnded() == 1; }, 10000));
    EXPECT_FALSE (waitUntil ([&] { return ! master.instanceIps.Get (2).empty(); }, 3 * PluginCommunication::tickMs)) << master.instanceIps.Get (2);
    EXPECT_EQ (juce::SharedResourcePointer<InstanceRegistry>()->DeviceOf (2), "") << "counted as the kept instance's device in the next check";
    EXPECT_FALSE (AddressFileOf (2).exists());
    EXPECT_TRUE (asking.choicePending.IsSet());
}
