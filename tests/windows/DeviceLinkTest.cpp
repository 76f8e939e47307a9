// The device link over Windows Sockets: TCPIP and Broadcast against the simulated devices that
// scripts/windows-tests starts (TestNetwork.h), the discovery through the real directed
// broadcast of the test adapter.
#include "Core/GlobalData.h"
#include "Core/SafeAndLoad.h"
#include "Core/WriteLog.h"
#include "Network/Broadcast.h"
#include "Network/TCPIP.h"
#include "Platform/UserFolders.h"
#include "TestNetwork.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Members are built in declaration order, each from the ones above it: the profile, then the
// shared data, then the settings over both, then the TCPIP and Broadcast that use them.
struct Instance
{
    std::shared_ptr<const ProductProfile> profile = std::make_shared<KlangwolkendeckeProfile>();
    std::shared_ptr<GlobalData> data = std::make_shared<GlobalData> (profile);
    std::shared_ptr<SafeAndLoad> settings = std::make_shared<SafeAndLoad> (data.get(), profile.get());
    TCPIP tcpip { settings, data, profile };
    Broadcast broadcast { profile->typeCode, data };

    explicit Instance (const std::string& ip)
    {
        data->isMaster = true;
        tcpip.SetIp (ip);
    }
};

// Reads the file named by LogFileName from the product's folder in the local application-data
// folder. A missing file gives an empty string, so contains then fails.
juce::String TodaysLog()
{
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt\\Klangwolkendecke").getChildFile (juce::String (LogFileName())).loadFileAsString();
}
} // namespace

TEST (WindowsDeviceLink, AsksTheDeviceInBothReceiveModes)
{
    Instance instance (TestNetwork::firstDevice);

    // GetSite gives 1 on success. The second argument picks the receive mode: false for "/info"
    // here and true for "/dinfo".
    ASSERT_EQ (instance.tcpip.GetSite ("/info", false), 1);
    const auto info = instance.tcpip.GetResponse();
    // rfind with position 0 matches only at the start, so this checks the status line.
    EXPECT_EQ (info.rfind ("HTTP/1.1 200", 0), 0u) << info;
    EXPECT_NE (info.find ("port"), std::string::npos);

    ASSERT_EQ (instance.tcpip.GetSite ("/dinfo", true), 1);
    EXPECT_NE (instance.tcpip.GetResponse().find (TestNetwork::firstSerial), std::string::npos);

    // The address went through the settings file in the user's local application-data folder
    const auto saved = UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt\\Klangwolkendecke\\1\\IP.txt");
    EXPECT_EQ (saved.loadFileAsString(), TestNetwork::firstDevice);
}

TEST (WindowsDeviceLink, TellsAnAbsentDeviceAndKeepsTheLastAnswer)
{
    Instance instance (TestNetwork::firstDevice);
    ASSERT_EQ (instance.tcpip.GetSite ("/info", false), 1);
    const auto last = instance.tcpip.GetResponse();

    instance.tcpip.SetIp (TestNetwork::noDevice);
    // An address where nothing listens gives -6, leaves GetResponse at the previous answer and
    // writes a connect error to the log.
    EXPECT_EQ (instance.tcpip.GetSite ("/info", false), -6);
    EXPECT_EQ (instance.tcpip.GetResponse(), last);
    EXPECT_TRUE (TodaysLog().contains ("205:::Fehler beim Verbinden auf den Socket:::"));

    EXPECT_EQ (instance.tcpip.CheckReachable(), 0);
    instance.tcpip.SetIp (TestNetwork::secondDevice);
    EXPECT_EQ (instance.tcpip.CheckReachable(), 1);
}

TEST (WindowsDeviceLink, DiscoversEveryDeviceThroughTheAdaptersDirectedBroadcast)
{
    Instance instance (TestNetwork::firstDevice);

    EXPECT_EQ (instance.broadcast.BroadcastToAllInterfaces(), 1);

    // Both simulated devices answer the directed broadcast and are numbered 1 and 2. Sets compare
    // them because the replies may arrive in either order.
    ASSERT_EQ (instance.broadcast.GetCount(), 2);
    EXPECT_EQ (instance.data->broadcastCount.load(), 2);
    const std::set<std::string> names { instance.broadcast.GetName (1).toStdString(), instance.broadcast.GetName (2).toStdString() };
    const std::set<std::string> addresses { instance.broadcast.GetIp (1), instance.broadcast.GetIp (2) };
    EXPECT_EQ (names, (std::set<std::string> { TestNetwork::firstSerial, TestNetwork::secondSerial }));
    EXPECT_EQ (addresses, (std::set<std::string> { TestNetwork::firstDevice, TestNetwork::secondDevice }));
}

TEST (WindowsDeviceLink, ThreadsThatAskedEndCleanlyEachWithItsOwnAnswer)
{
    // Each thread reads back the answer to its own request, and a thread that asked must be
    // able to end: what it kept of its answers is freed once, by us, not by the thread's exit.
    Instance instance (TestNetwork::firstDevice);
    // The three rounds make new threads follow ones that already asked and ended, all on the same
    // instance.
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::thread> callers;
        std::vector<std::string> answers (8);
        // Eight threads share one TCPIP: even ones ask "/info" and odd ones "/dinfo". Each writes
        // only its own pre-sized slot, so answers needs no lock.
        for (size_t i = 0; i < answers.size(); ++i)
            callers.emplace_back ([&, i] {
                const bool askInfo = i % 2 == 0;
                if (instance.tcpip.GetSite (askInfo ? "/info" : "/dinfo", ! askInfo) == 1)
                    answers[i] = instance.tcpip.GetResponse();
            });
        for (auto& caller : callers)
            caller.join();

        for (size_t i = 0; i < answers.size(); ++i)
        {
            SCOPED_TRACE (i);
            const bool askedInfo = i % 2 == 0;
            // A failed call leaves the slot empty, which fails one of these two checks whichever
            // page was asked. An answer from the other page fails both.
            EXPECT_EQ (answers[i].find ("port") != std::string::npos, askedInfo) << answers[i];
            EXPECT_EQ (answers[i].find (TestNetwork::firstSerial) != std::string::npos, ! askedInfo) << answers[i];
        }
    }
}
