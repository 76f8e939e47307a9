/*
 * Drives a DeviceSimulator over real loopback sockets, the way the plug-in talks to a device. That
 * means a discovery datagram from port 4028 to 4029, HTTP GETs to port 80 of the device's address,
 * and report datagrams to port 5000. The SimulatedDevice fixture starts one device with the
 * default configuration, which answers from 127.0.0.2. Each test switches faults with SetFaults
 * and checks both what a client sees on the wire and what the device recorded. The Wait calls
 * block until the device has counted enough requests, so checks of its state follow the handling
 * of the request.
 */
#include "DeviceSimulator.h"

#include "Platform/DatagramSocket.h"
#include "Platform/StreamSocket.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace DeviceSim;
using Platform::ConnectResult;
using Platform::DatagramSocket;
using Platform::IoStatus;
using Platform::IPv4Address;
using Platform::IPv4Endpoint;
using Platform::StreamSocket;

namespace
{
const std::string discoveryRequest = "Ciao Mac ist hier";

IPv4Endpoint At (const std::string& address, int port)
{
    // Expects dotted IPv4 text that parses; the optional is dereferenced directly.
    return { *Platform::ParseIPv4 (address), std::uint16_t (port) };
}

/** What a client saw of one HTTP exchange. */
struct Exchange
{
    // Both start at failed, so an exchange that never connected keeps end at failed.
    ConnectResult connect = ConnectResult::failed;
    std::string firstPiece; // what a single receive got
    std::string whole;      // everything until the end
    IoStatus end = IoStatus::failed;
};

std::string RequestText (const std::string& path, const std::string& address)
{
    // Connection: close asks the device to end the connection after answering. Get takes that
    // close as the end of the answer.
    return "GET " + path + " HTTP/1.1\r\nHost:" + address + "\r\nContent-Length:0\r\nConnection: close\r\n\r\n";
}

/** One request the way the plug-in sends it; reads until the device closes or timeLimitMs passes
    without a byte. */
Exchange Get (const std::string& path, const std::string& address = "127.0.0.2", int timeLimitMs = 3000)
{
    Exchange exchange;
    StreamSocket socket;
    // The 300 ms connect limit is what turns a silent device into timedOut rather than a long
    // wait.
    exchange.connect = socket.Connect (At (address, 80), 300);
    if (exchange.connect != ConnectResult::connected)
        return exchange;

    const auto request = RequestText (path, address);
    socket.Send (request.data(), request.size(), 1000);

    char buffer[4096];
    // Reads until a receive reports anything but ok. That is closed when the device ends the
    // connection, or timedOut when timeLimitMs passes with no byte, and end keeps whichever
    // stopped it.
    for (;;)
    {
        const auto received = socket.Receive (buffer, sizeof (buffer), timeLimitMs);
        exchange.end = received.status;
        if (received.status != IoStatus::ok)
            return exchange;

        exchange.whole.append (buffer, received.sizeBytes);
        // firstPiece is taken from the first receive that brought bytes. Comparing it with whole
        // shows whether the answer came in one piece.
        if (exchange.firstPiece.empty())
            exchange.firstPiece = exchange.whole;
    }
}

struct Datagram
{
    IoStatus status = IoStatus::failed;
    std::string text;
    std::string sender;
};

Datagram Receive (DatagramSocket& socket, std::size_t capacityBytes, int timeoutMs = 2000)
{
    // A datagram longer than capacityBytes comes back with status truncated and only capacityBytes
    // of text, as the oversized fault expects.
    std::string buffer (capacityBytes, '\0');
    const auto result = socket.ReceiveFrom (buffer.data(), buffer.size(), timeoutMs);
    return { result.status, buffer.substr (0, result.sizeBytes), Platform::FormatIPv4 (result.sender.address) };
}

/** The plug-in's discovery socket: port 4028, broadcast allowed. */
DatagramSocket DiscoverySocket()
{
    DatagramSocket socket;
    // The same socket sends discovery and receives the replies, so the replies must come back to
    // port 4028.
    socket.Bind ({ IPv4Address::Any(), 4028 }, true);
    socket.SetBroadcast (true);
    return socket;
}

void SendDiscovery (DatagramSocket& socket, const std::string& payload = discoveryRequest)
{
    ASSERT_EQ (socket.SendTo (At ("127.255.255.255", 4029), payload.data(), payload.size()).status, IoStatus::ok);
}

DatagramSocket ReportSocket (int port)
{
    DatagramSocket socket;
    socket.Bind ({ IPv4Address::Any(), std::uint16_t (port) }, true);
    return socket;
}

class SimulatedDevice : public ::testing::Test
{
protected:
    // A failed Start stops the test before its body, and GetError says why.
    void SetUp() override { ASSERT_TRUE (device.Start()) << device.GetError(); }

    DeviceSimulator device { DeviceConfig {} };
};
} // namespace

TEST_F (SimulatedDevice, AnswersOnlyTheExactDiscoveryRequestFromItsOwnAddress)
{
    auto socket = DiscoverySocket();
    // One character short and one character over: neither counts as a request, so only the third
    // send gets a reply.
    SendDiscovery (socket, "Ciao Mac ist hie");
    SendDiscovery (socket, "Ciao Mac ist hierX");
    SendDiscovery (socket);

    const auto reply = Receive (socket, 512);
    ASSERT_EQ (reply.status, IoStatus::ok);
    EXPECT_EQ (reply.text, DiscoveryReply (device.GetConfig().identity));
    EXPECT_EQ (reply.sender, "127.0.0.2");
    // Waiting for the count first keeps the later check of exactly 1 from racing the device.
    ASSERT_TRUE (device.WaitForDiscoveryRequests (1, 2000));
    EXPECT_EQ (device.GetDiscoveryRequestCount(), 1); // the two near misses were not requests
}

TEST_F (SimulatedDevice, ServesItsPagesAndRecordsEachRequestAsSent)
{
    const auto dinfo = Get ("/dinfo");
    EXPECT_EQ (dinfo.end, IoStatus::closed);
    EXPECT_EQ (dinfo.whole, DInfoAnswer (device.GetConfig().identity));
    EXPECT_EQ (dinfo.firstPiece, dinfo.whole); // one receive gets it all

    const auto info = Get ("/info");
    // The info page names the report port, 5000 by default, and embeds the report, whose first 40
    // characters must appear in it.
    EXPECT_NE (info.whole.find ("\"port\": 5000}"), std::string::npos);
    EXPECT_NE (info.whole.find (device.CurrentReport().substr (0, 40)), std::string::npos);

    EXPECT_NE (Get ("/index.html").whole.find ("Error 404"), std::string::npos);

    const auto requests = device.GetRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[0].raw, RequestText ("/dinfo", "127.0.0.2"));
    EXPECT_EQ (requests[1].path, "/info");
    EXPECT_EQ (requests[2].peer, "127.0.0.1");
}

TEST_F (SimulatedDevice, AppliesKnobRequestsAndClearsTheMovedFlag)
{
    // TurnKnob stands for a turn on the hardware. It sets the row's value and marks it moved,
    // which the report shows as a last field of 1.
    device.TurnKnob (2, 200);
    EXPECT_TRUE (device.GetRow (2).moved);
    EXPECT_NE (device.CurrentReport().find ("[200, 255, 0, 0, 1]"), std::string::npos);

    Get ("/knob?2/153.7/4/10/9/500/0/255");
    // Waiting until the knob request is counted makes sure its settings were applied before the
    // rows are read.
    ASSERT_TRUE (device.WaitForKnobRequests (1, 2000));

    // 153.7 becomes 153. 500 and 255 come back as 100 and 1, the limits of rows 9 and 0 in the
    // default configuration. Each row the request set loses its moved flag.
    const struct
    {
        int id;
        int value;
    } expected[] = { { 2, 153 }, { 4, 10 }, { 9, 100 }, { 0, 1 } }; // cut to integers, held in range
    for (const auto& e : expected)
    {
        SCOPED_TRACE ("knob id " + std::to_string (e.id));
        EXPECT_EQ (device.GetRow (e.id).value, e.value);
        EXPECT_FALSE (device.GetRow (e.id).moved);
    }

    const auto recorded = device.GetKnobRequests();
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0].path, "/knob?2/153.7/4/10/9/500/0/255");
    EXPECT_EQ (recorded[0].settings.size(), 4u);
}

TEST_F (SimulatedDevice, StreamsReportsToThePlugInPortFromItsOwnAddress)
{
    auto socket = ReportSocket (5000);
    // 2047 bytes of room; status ok means the report was not truncated.
    const auto report = Receive (socket, 2047);

    ASSERT_EQ (report.status, IoStatus::ok);
    EXPECT_EQ (report.sender, "127.0.0.2");
    EXPECT_EQ (report.text, device.CurrentReport());
}

TEST_F (SimulatedDevice, ShowsEachHttpFaultWhileItIsSwitchedOn)
{
    const auto normalDInfo = DInfoAnswer (device.GetConfig().identity);
    // Builds a DeviceFaults from its defaults with a single change, so each case switches on only
    // its own fault.
    const auto fault = [] (std::function<void (DeviceFaults&)> change) {
        DeviceFaults faults;
        change (faults);
        return faults;
    };

    // Every Get in these cases waits 300 ms for bytes. So a never-closing device ends in timedOut
    // after the full answer, and a 600 ms slow answer times out with nothing read. The 404 text
    // must not start at byte 0, since headers come first. A faultPage confines the fault to that
    // page, so /info leaves /dinfo normal.
    const struct
    {
        const char* name;
        DeviceFaults faults;
        const char* path;
        std::function<void (const Exchange&)> check;
    } cases[] = {
        { "silent", fault ([] (auto& f) { f.silent = true; }), "/dinfo", [] (const Exchange& e) { EXPECT_EQ (e.connect, ConnectResult::timedOut); } },
        { "refusing", fault ([] (auto& f) { f.refusing = true; }), "/dinfo", [] (const Exchange& e) { EXPECT_EQ (e.connect, ConnectResult::refused); } },
        { "not found", fault ([] (auto& f) { f.notFound = true; }), "/dinfo", [] (const Exchange& e) { const auto at = e.whole.find ("Error 404"); EXPECT_TRUE (at != std::string::npos && at > 0); } },
        { "3 bytes", fault ([] (auto& f) { f.answerLengthBytes = 3; }), "/dinfo", [] (const Exchange& e) { EXPECT_EQ (e.whole, "HTT"); } },
        { "199 bytes", fault ([] (auto& f) { f.answerLengthBytes = 199; }), "/dinfo", [&] (const Exchange& e) { EXPECT_EQ (e.whole, normalDInfo.substr (0, 199)); } },
        { "200 bytes", fault ([] (auto& f) { f.answerLengthBytes = 200; }), "/knob?2/5", [] (const Exchange& e) { EXPECT_EQ (e.whole.size(), 200u); EXPECT_EQ (e.whole.back(), ' '); } },
        { "split", fault ([] (auto& f) { f.answerSegments = 3; }), "/dinfo", [&] (const Exchange& e) { EXPECT_EQ (e.whole, normalDInfo); EXPECT_LT (e.firstPiece.size(), e.whole.size()); } },
        { "garbage", fault ([] (auto& f) { f.garbage = true; }), "/dinfo", [] (const Exchange& e) { EXPECT_EQ (e.whole, GarbageBytes (300)); } },
        { "other product", fault ([] (auto& f) { f.otherProduct = true; }), "/dinfo", [] (const Exchange& e) { EXPECT_EQ (e.whole.find ("KWD"), std::string::npos); EXPECT_NE (e.whole.find ("{SNR: \"NBK0012345\""), std::string::npos); } },
        { "never closing", fault ([] (auto& f) { f.neverClose = true; }), "/dinfo", [&] (const Exchange& e) { EXPECT_EQ (e.whole, normalDInfo); EXPECT_EQ (e.end, IoStatus::timedOut); } },
        { "slow", fault ([] (auto& f) { f.slowAnswerMs = 600; }), "/dinfo", [] (const Exchange& e) { EXPECT_EQ (e.end, IoStatus::timedOut); EXPECT_TRUE (e.whole.empty()); } },
        { "fault on another page", fault ([] (auto& f) { f.notFound = true; f.faultPage = "/info"; }), "/dinfo", [&] (const Exchange& e) { EXPECT_EQ (e.whole, normalDInfo); } },
        { "fault on knob pages", fault ([] (auto& f) { f.notFound = true; f.faultPage = "/knob?"; }), "/knob?2/5", [] (const Exchange& e) { EXPECT_NE (e.whole.find ("Error 404"), std::string::npos); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases share one running device. SetFaults replaces the whole set, so no case
        // inherits the previous case's fault.
        device.SetFaults (c.faults);
        c.check (Get (c.path, "127.0.0.2", 300));
    }

    // Clearing the faults must bring back the normal answer on the same device.
    device.SetFaults ({});
    EXPECT_EQ (Get ("/dinfo").whole, normalDInfo);
}

TEST_F (SimulatedDevice, KnobRequestOnAnUnknownPageChangesNothing)
{
    DeviceFaults faults;
    faults.notFound = true;
    device.SetFaults (faults);

    Get ("/knob?2/10");
    ASSERT_TRUE (device.WaitForKnobRequests (1, 2000)); // recorded all the same
    // With notFound on, the knob request is still recorded, but row 2 keeps its default value of
    // 128.
    EXPECT_EQ (device.GetRow (2).value, 128);
}

TEST_F (SimulatedDevice, ShowsEachDatagramFault)
{
    auto discovery = DiscoverySocket();
    auto reports = ReportSocket (5000);

    const struct
    {
        const char* name;
        // Points at the one switch a case turns on.
        bool DeviceFaults::*fault;
        IoStatus replyStatus;
        std::size_t replyBytes;
        IoStatus reportStatus;
        std::size_t reportBytes;
    } cases[] = {
        { "oversized", &DeviceFaults::oversizedDatagrams, IoStatus::truncated, 512, IoStatus::truncated, 2047 },
        { "zero bytes", &DeviceFaults::zeroByteDatagrams, IoStatus::ok, 0, IoStatus::ok, 0 },
        { "garbage", &DeviceFaults::garbage, IoStatus::ok, 100, IoStatus::ok, 100 },
    };

    // The device's discovery count keeps growing across rounds, so each round waits for round + 1.
    for (int round = 0; round < int (std::size (cases)); ++round)
    {
        const auto& c = cases[round];
        SCOPED_TRACE (c.name);
        DeviceFaults faults;
        faults.*c.fault = true;
        device.SetFaults (faults);

        SendDiscovery (discovery);
        ASSERT_TRUE (device.WaitForDiscoveryRequests (round + 1, 2000));
        // The request is already counted, so a timeout of 0 takes only a reply already queued. 512
        // bytes of room make the oversized reply come back truncated.
        const auto reply = Receive (discovery, 512, 0);
        EXPECT_EQ (reply.status, c.replyStatus);
        EXPECT_EQ (reply.text.size(), c.replyBytes);

        // Drop the reports of the earlier rounds; one built just before the switch may still come first
        while (Receive (reports, 4096, 0).status != IoStatus::timedOut)
        {
        }
        // Reading stops at the first report with the case's status and size and gives up after
        // three, leaving the checks below to fail.
        Datagram report;
        for (int attempt = 0; attempt < 3 && ! (report.status == c.reportStatus && report.text.size() == c.reportBytes); ++attempt)
            report = Receive (reports, 2047);

        EXPECT_EQ (report.status, c.reportStatus);
        EXPECT_EQ (report.text.size(), c.reportBytes);
    }
}

TEST_F (SimulatedDevice, CanLeaveDiscoveryUnansweredAndReportSilentLevels)
{
    DeviceFaults faults;
    faults.ignoreDiscovery = true;
    faults.zeroLevels = true;
    // Both faults at once: discovery is counted but left unanswered, and the report's level pairs
    // hold only zeros.
    device.SetFaults (faults);

    auto discovery = DiscoverySocket();
    SendDiscovery (discovery);
    ASSERT_TRUE (device.WaitForDiscoveryRequests (1, 2000));
    // A 0 ms timeout after the count shows that no reply was queued.
    EXPECT_EQ (Receive (discovery, 512, 0).status, IoStatus::timedOut);

    const auto report = device.CurrentReport();
    EXPECT_NE (report.find ("\"levels\":[[0,0],[0,0]"), std::string::npos);
    EXPECT_EQ (report.find ("500"), std::string::npos);
}

TEST_F (SimulatedDevice, StopEndsSlowAndNeverClosingConnections)
{
    DeviceFaults faults;
    faults.neverClose = true;
    device.SetFaults (faults);

    StreamSocket held;
    ASSERT_EQ (held.Connect (At ("127.0.0.2", 80), 1000), ConnectResult::connected);
    const auto request = RequestText ("/dinfo", "127.0.0.2");
    held.Send (request.data(), request.size(), 1000);
    char buffer[512];
    // neverClose lets this client read its whole answer while the connection stays open.
    ASSERT_EQ (held.Receive (buffer, sizeof (buffer), 2000).status, IoStatus::ok);

    // A 60 s delay keeps the second connection waiting far past the 2 s receive below, so only
    // Stop can end it.
    faults.slowAnswerMs = 60000;
    device.SetFaults (faults);
    StreamSocket waiting;
    ASSERT_EQ (waiting.Connect (At ("127.0.0.2", 80), 1000), ConnectResult::connected);
    waiting.Send (request.data(), request.size(), 1000);
    // Both requests are counted before Stop, so the device is known to hold both connections.
    ASSERT_TRUE (device.WaitForRequests (2, 2000));

    device.Stop();
    // Stop must close both connections, so each receive sees closed rather than timing out.
    EXPECT_EQ (held.Receive (buffer, sizeof (buffer), 2000).status, IoStatus::closed);
    EXPECT_EQ (waiting.Receive (buffer, sizeof (buffer), 2000).status, IoStatus::closed);
}

TEST (DeviceSimulator, SeveralDevicesAnswerEachForItself)
{
    DeviceConfig second;
    // A second device on its own loopback address, told apart by its serial.
    second.address = "127.0.0.3";
    second.identity.serial = "KWD0099999";
    DeviceSimulator first { DeviceConfig {} }, other { second };
    ASSERT_TRUE (first.Start()) << first.GetError();
    ASSERT_TRUE (other.Start()) << other.GetError();

    auto socket = DiscoverySocket();
    SendDiscovery (socket);
    std::set<std::string> senders;
    // One broadcast must bring one reply from each device; the set ignores their order of arrival.
    for (int reply = 0; reply < 2; ++reply)
        senders.insert (Receive (socket, 512).sender);
    EXPECT_EQ (senders, (std::set<std::string> { "127.0.0.2", "127.0.0.3" }));

    EXPECT_NE (Get ("/dinfo", "127.0.0.3").whole.find ("KWD0099999"), std::string::npos);
    // KWD0012345 is the serial of the default configuration.
    EXPECT_NE (Get ("/dinfo", "127.0.0.2").whole.find ("KWD0012345"), std::string::npos);
}

TEST (DeviceSimulator, StaysOnLoopbackUnlessToldOtherwise)
{
    const struct
    {
        const char* address;
        const char* reportHost;
    } cases[] = { { "192.168.1.20", "127.0.0.1" }, { "127.0.0.2", "192.168.1.10" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.address) + " reporting to " + c.reportHost);
        DeviceConfig config;
        config.address = c.address;
        config.reportHost = c.reportHost;
        DeviceSimulator device { config };
        EXPECT_FALSE (device.Start());
        EXPECT_NE (device.GetError().find ("127.0.0.0/8"), std::string::npos);
    }
}
