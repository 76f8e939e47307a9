/*
 * Tests TCPIP's HTTP GET client against a SimulatedDevice on a loopback address, with the device's
 * fault options producing refusals, silence, split, slow and empty answers. Each Client bundles a
 * profile, GlobalData, settings and a TCPIP, marks itself master and sets its address before any
 * request. The tests pin the exact request bytes, each failure's return code and log line, time
 * limits, reads in byte-wise and bulk mode, answers kept apart across threads, the reachability
 * probe, SetIp after exit, and aborting one instance's requests.
 */
#include "Network/TCPIP.h"

#include "Core/GlobalData.h"
#include "Core/SafeAndLoad.h"
#include "Core/WriteLog.h"
#include "Platform/UserFolders.h"
#include "SimulatedDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
struct Client
{
    // Members are built in declaration order, each from the ones above it, so that order must
    // stay.
    std::shared_ptr<const ProductProfile> profile = std::make_shared<KlangwolkendeckeProfile>();
    std::shared_ptr<GlobalData> data = std::make_shared<GlobalData> (profile);
    std::shared_ptr<SafeAndLoad> settings = std::make_shared<SafeAndLoad> (data.get(), profile.get());
    TCPIP tcpip { settings, data, profile };

    explicit Client (const std::string& ip = "127.0.0.2")
    {
        // Setting the address also records it as instanceIps entry 1 and in the settings folder's
        // IP.txt.
        data->isMaster = true;
        tcpip.SetIp (ip);
    }
};

struct Device
{
    SimulatedDevice sim;

    explicit Device (DeviceSim::DeviceFaults faults = {})
        : sim ([&] {
              DeviceSim::DeviceConfig config;
              config.faults = faults;
              // Reports are turned off, so the simulated device only answers requests.
              config.sendReports = false;
              return config;
          }())
    {
        // A device that fails to start fails the test with the simulator's error.
        EXPECT_TRUE (sim.Start()) << sim.GetError();
    }
};

juce::String TodaysLog()
{
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke").getChildFile (juce::String (LogFileName())).loadFileAsString();
}

double SecondsFor (const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    // Wall-clock seconds of one call, on the steady clock so clock changes do not skew it.
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (TCPIP, SendsTheExactRequestBytes)
{
    Device device;
    Client client;
    ASSERT_EQ (client.tcpip.GetSite ("/info", false), TCPIP::success);

    const auto requests = device.sim.GetRequests();
    ASSERT_EQ (requests.size(), 1u);
    // Host carries the address with no space after the colon, and the request asks to close the
    // connection after one answer.
    EXPECT_EQ (requests[0].raw, "GET /info HTTP/1.1\r\nHost:127.0.0.2\r\nContent-Length:0\r\nConnection: close\r\n\r\n");
    EXPECT_NE (client.tcpip.GetResponse().find ("\"port\""), std::string::npos);
}

TEST (TCPIP, ReportsEveryFailureWithItsCodeAndLogLine)
{
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        const char* ip;
        const char* page;
        int result;
        const char* logged;
    } cases[] = {
        { "empty page", {}, "127.0.0.2", "", TCPIP::emptyPage, "202:::Es wurde keine aufzurufende Seite angegeben:::TCP & IP:::" },
        { "refusing", [] { DeviceSim::DeviceFaults f; f.refusing = true; return f; }(), "127.0.0.2", "/info", TCPIP::connectFailed, "205:::Fehler beim Verbinden auf den Socket:::" },
        { "no address", {}, "", "/info", TCPIP::connectFailed, "205:::" },
        { "injected header", {}, "127.0.0.2\r\nX: y", "/info", TCPIP::connectFailed, "205:::" },
        { "never closing", [] { DeviceSim::DeviceFaults f; f.neverClose = true; return f; }(), "127.0.0.2", "/info", TCPIP::receiveFailed, "207:::Fehler in der GetLine Abfrage" },
    };
    // Every failure must leave the previous response untouched and write its code's log line; an
    // address with a line break or no address at all fails to connect, so only the receive failure
    // may have reached the device.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Device device (c.faults);
        Client client (c.ip);
        client.tcpip.SetResponse ("previous");
        EXPECT_EQ (client.tcpip.GetSite (c.page, true), c.result);
        EXPECT_EQ (client.tcpip.GetResponse(), "previous");
        EXPECT_TRUE (TodaysLog().contains (juce::CharPointer_UTF8 (c.logged))) << TodaysLog();
        EXPECT_TRUE (device.sim.GetRequests().empty() || c.result == TCPIP::receiveFailed);
    }
}

TEST (TCPIP, GivesUpOnASilentDeviceWithinItsTimeLimit)
{
    DeviceSim::DeviceFaults silent;
    silent.silent = true;
    Device device (silent);
    Client client;

    int result = 0;
    // A device that never answers must be given up with connectFailed well within 10 s.
    const auto seconds = SecondsFor ([&] { result = client.tcpip.GetSite ("/dinfo", true); });
    EXPECT_EQ (result, TCPIP::connectFailed);
    EXPECT_LT (seconds, 10.0); // the design allows 2 s; a generous margin for a loaded machine
}

TEST (TCPIP, ReadsWholeAnswersInBothModes)
{
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        int byteWise;
        int bulk;
        bool empty;
    } cases[] = {
        { "split in three", [] { DeviceSim::DeviceFaults f; f.answerSegments = 3; return f; }(), TCPIP::success, TCPIP::success, false },
        { "slow", [] { DeviceSim::DeviceFaults f; f.slowAnswerMs = 300; return f; }(), TCPIP::success, TCPIP::success, false },
        { "closed without answer", [] { DeviceSim::DeviceFaults f; f.answerLengthBytes = 0; return f; }(), TCPIP::success, TCPIP::receiveFailed, true },
    };
    // Each answer is read byte-wise and then in bulk: split and slow answers must arrive whole,
    // while a connection closed without an answer counts as success with an empty response
    // byte-wise but as receiveFailed in bulk, keeping the previous one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Device device (c.faults);
        Client client;

        for (bool bulk : { false, true })
        {
            SCOPED_TRACE (bulk ? "bulk" : "byte-wise");
            client.tcpip.SetResponse ("previous");
            ASSERT_EQ (client.tcpip.GetSite ("/dinfo", bulk), bulk ? c.bulk : c.byteWise);
            if (c.empty)
                EXPECT_EQ (client.tcpip.GetResponse(), bulk ? "previous" : "");
            else
                EXPECT_NE (client.tcpip.GetResponse().find ("mac:"), std::string::npos) << "the last segment is missing";
        }
    }
}

TEST (TCPIP, GivesEveryThreadTheAnswerToItsOwnRequest)
{
    Device device;
    Client client;
    std::atomic<int> mixedUp { 0 };

    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back ([&, t] {
            // Four threads share one TCPIP; each must find its own page's marker after its own
            // GetSite, so GetResponse must give each thread the answer to its own request.
            const auto page = t % 2 == 0 ? "/info" : "/dinfo";
            const auto marker = t % 2 == 0 ? "\"port\"" : "{SNR: ";
            for (int i = 0; i < 10; ++i)
                if (client.tcpip.GetSite (page, true) == TCPIP::success && client.tcpip.GetResponse().find (marker) == std::string::npos)
                    ++mixedUp;
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ (mixedUp, 0);
}

TEST (TCPIP, ProbesReachability)
{
    {
        Device listening;
        // CheckReachable gives 1 for a listening device and 0 for a refusing one; for a silent one
        // it gives 0 only after more than 3 s but under 15 s.
        EXPECT_EQ (Client().tcpip.CheckReachable(), 1);
    }

    DeviceSim::DeviceFaults refusing;
    refusing.refusing = true;
    {
        Device device (refusing);
        EXPECT_EQ (Client().tcpip.CheckReachable(), 0);
    }

    DeviceSim::DeviceFaults silent;
    silent.silent = true;
    Device device (silent);
    int result = -1;
    const auto seconds = SecondsFor ([&] { result = Client().tcpip.CheckReachable(); });
    EXPECT_EQ (result, 0);
    EXPECT_GT (seconds, 3.0);
    EXPECT_LT (seconds, 15.0);
}

TEST (TCPIP, TakesOverAnAddressOnlyBeforeShutDown)
{
    Client client ("127.0.0.2");
    EXPECT_EQ (client.tcpip.GetIp(), "127.0.0.2");
    EXPECT_EQ (client.data->instanceIps.Get (1), "127.0.0.2");
    EXPECT_EQ (client.settings->SettingsFolder().getChildFile ("IP.txt").loadFileAsString(), "127.0.0.2");

    // After pleaseExit, SetIp changes nothing: not the address, the instanceIps entry or IP.txt.
    client.data->pleaseExit = true;
    client.tcpip.SetIp ("127.0.0.3");
    EXPECT_EQ (client.tcpip.GetIp(), "127.0.0.2");
    EXPECT_EQ (client.data->instanceIps.Get (1), "127.0.0.2");
    EXPECT_EQ (client.settings->SettingsFolder().getChildFile ("IP.txt").loadFileAsString(), "127.0.0.2");
}

TEST (TCPIP, ClosingAnInstanceEndsItsOwnRequestsUnderWay)
{
    // A device that takes three seconds to answer; two instances ask it at once.
    DeviceSim::DeviceFaults slow;
    slow.slowAnswerMs = 3000;
    Device device (slow);
    Client closing, staying;

    std::atomic<int> closingResult { 0 }, stayingResult { 0 };
    std::thread first ([&] { closingResult = closing.tcpip.GetSite ("/info", false); });
    std::string stayingAnswer;
    std::thread second ([&] {
        stayingResult = staying.tcpip.GetSite ("/info", false);
        stayingAnswer = staying.tcpip.GetResponse();
    });
    // Both requests must be waiting on the device before the abort, so it cuts one off mid-answer.
    ASSERT_TRUE (device.sim.WaitForRequests (2, 5000)); // both wait for the answer now

    // Aborting by the closing instance's GlobalData ends only its request with receiveFailed; the
    // other still gets its answer after the 3 s delay.
    TCPIP::AbortRequestsOf (*closing.data);
    first.join();
    second.join();

    EXPECT_EQ (closingResult, TCPIP::receiveFailed) << "cut short: no answer";
    EXPECT_EQ (stayingResult, TCPIP::success);
    EXPECT_NE (stayingAnswer.find ("port"), std::string::npos);
}
