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

namespace
{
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

juce::String TodaysLog()
{
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt\\Klangwolkendecke").getChildFile (juce::String (LogFileName())).loadFileAsString();
}
} // namespace

TEST (WindowsDeviceLink, AsksTheDeviceInBothReceiveModes)
{
    Instance instance (TestNetwork::firstDevice);

    ASSERT_EQ (instance.tcpip.GetSite ("/info", false), 1);
    const auto info = instance.tcpip.GetResponse();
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

    ASSERT_EQ (instance.broadcast.GetCount(), 2);
    EXPECT_EQ (instance.data->broadcastCount.load(), 2);
    const std::set<std::string> names { instance.broadcast.GetName (1).toStdString(), instance.broadcast.GetName (2).toStdString() };
    const std::set<std::string> addresses { instance.broadcast.GetIp (1), instance.broadcast.GetIp (2) };
    EXPECT_EQ (names, (std::set<std::string> { TestNetwork::firstSerial, TestNetwork::secondSerial }));
    EXPECT_EQ (addresses, (std::set<std::string> { TestNetwork::firstDevice, TestNetwork::secondDevice }));
}
