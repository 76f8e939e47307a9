/*
 * Runs DeviceFinder against simulated devices on loopback addresses, with saved addresses in the
 * instances' settings folders. Each test checks what a search returns and what it leaves in the
 * shared data: connection flags, stored serial and address, report port, dialog requests and log
 * lines. The Search fixture builds a fresh DeviceFinder over the same parts for each call, so a
 * test can set flags before a search and read them after it. Fault sets make a device refuse,
 * answer 404, name another product, leave out its serial, or cut its answers to a byte count.
 */
#include "Network/DeviceFinder.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// One device to start: its address, its serial, the faults it shows, and the name its /dinfo
// answer gives.
struct DeviceSpec
{
    std::string address;
    std::string serial;
    DeviceSim::DeviceFaults faults = {};
    std::string name = "Klangwolkendecke";
};

// A search as the master's search worker runs it; the master's settings folder is "1".
struct Search : InstanceParts
{
    Search() { data->isMaster = true; }

    // Each call makes a fresh finder over the same tcpip, broadcast, profile and data, so whatever
    // those parts hold carries over from one finder to the next.
    DeviceFinder Finder() { return DeviceFinder (tcpip, broadcast, profile, data); }
    int Find() { return Finder().findDevice(); }
};

std::vector<std::unique_ptr<SimulatedDevice>> StartDevices (const std::vector<DeviceSpec>& wanted)
{
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    // Each device lives as long as the returned vector, so a test keeps the vector for the whole
    // case.
    for (const auto& device : wanted)
        devices.push_back (StartDevice (device.address, device.serial, device.faults, device.name));
    return devices;
}

// Builds a fault set from a setter, so each named set below fits in one line.
DeviceSim::DeviceFaults Faults (std::function<void (DeviceSim::DeviceFaults&)> set)
{
    DeviceSim::DeviceFaults faults;
    set (faults);
    return faults;
}

const auto refusing = Faults ([] (auto& f) { f.refusing = true; });
// Only /dinfo answers with the not-found page; the other pages answer as usual.
const auto dinfoUnknown = Faults ([] (auto& f) { f.notFound = true; f.faultPage = "/dinfo"; });
const auto otherProduct = Faults ([] (auto& f) { f.otherProduct = true; });
const auto noSerialField = Faults ([] (auto& f) { f.noSerialField = true; });

// No device listens here. Saving this as an instance's address makes the saved-address check fail,
// so the finder has to broadcast.
const std::string nobodyThere = "127.0.0.9";
} // namespace

TEST (DeviceFinder, FindsTheSavedDeviceWithoutABroadcast)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");
    SaveAddressOf (1, "127.0.0.2");

    Search search;
    search.data->SetSerial ("KWD0000001");
    search.data->deviceCheckDone = false; // the master's check runs meanwhile

    // The finder returns 1 without a single discovery request: the saved address and the matching
    // serial were enough.
    EXPECT_EQ (search.Find(), 1);
    EXPECT_EQ (device->GetDiscoveryRequestCount(), 0);
    EXPECT_TRUE (search.data->connected.IsSet());
    EXPECT_TRUE (search.data->connectionChanged.IsSet());
    EXPECT_FALSE (search.data->deviceFinderPending);
    EXPECT_EQ (search.data->deviceSearchRunning, 0);
    EXPECT_EQ (search.data->GetSerial(), "KWD0000001");
    // The report port comes from the device's /info answer.
    EXPECT_EQ (search.data->reportPort, 5000);
    EXPECT_EQ (search.tcpip->GetIp(), "127.0.0.2");
    EXPECT_FALSE (search.data->deviceCheckDone) << "only the device check sets its own flag";

    const auto log = LogText ("Klangwolkendecke");
    // The log holds both the check's result and the find.
    EXPECT_TRUE (log.contains ("1:::CheckAndLoad Result:::DeviceFinder"));
    EXPECT_TRUE (log.contains ("35:::Device gefunden :::DeviceFinder"));
}

TEST (DeviceFinder, TakesTheFirstReachableDeviceWhenNoSerialIsStored)
{
    const auto provider = LoopbackAsAdapter();
    // The first device refuses connections, so it shows up in the broadcast but cannot be taken.
    const auto devices = StartDevices ({ { "127.0.0.2", "KWD0000001", refusing },
                                         { "127.0.0.3", "KWD0000002" },
                                         { "127.0.0.4", "KWD0000003" } });
    SaveAddressOf (1, nobodyThere);

    Search search;
    ASSERT_EQ (search.Find(), 1);

    std::string firstReachable;
    // The broadcast's list, counted from 1, decides which reachable device comes first, so the
    // expectation is read from that list rather than fixed.
    for (int i = 1; i <= search.broadcast->GetCount() && firstReachable.empty(); ++i)
        if (search.broadcast->GetIp (i) != "127.0.0.2")
            firstReachable = search.broadcast->GetIp (i);

    const std::map<std::string, std::string> serials { { "127.0.0.3", "KWD0000002" }, { "127.0.0.4", "KWD0000003" } };
    EXPECT_EQ (search.tcpip->GetIp(), firstReachable);
    EXPECT_EQ (search.data->GetIp(), firstReachable);
    // The address found replaces nobodyThere in the master's settings.
    EXPECT_EQ (SavedAddressOf (1), firstReachable);
    EXPECT_EQ (search.data->GetSerial(), serials.at (firstReachable));
    EXPECT_TRUE (search.data->connected.IsSet());
    // A plain pick asks the user nothing.
    for (auto& request : search.data->dialogRequests)
        EXPECT_FALSE (request.IsSet());
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("35::: Mit Broadcast Device gefunden :::DeviceFinder"));
}

TEST (DeviceFinder, EndsTheSearchOrAsksTheUserAndNeverSavesAnUntestedDevice)
{
    const auto provider = LoopbackAsAdapter();
    // Result -1 ends the search, and -2 marks a lone device that cannot be reached. Result 1 with
    // a dialog leaves the choice to the user: dialog 1 when the only device has another serial, 0
    // to choose among several, and 2 when several answer but none is usable.
    const struct
    {
        const char* name;
        std::vector<DeviceSpec> devices;
        const char* storedSerial;
        int result;
        int dialog; // index into GlobalData::dialogRequests, -1 for none
    } cases[] = {
        { "no device", {}, "", -1, -1 },
        { "one device that does not know /dinfo", { { "127.0.0.2", "KWD0000001", dinfoUnknown } }, "", -1, -1 },
        { "one unreachable device", { { "127.0.0.2", "KWD0000001", refusing } }, "", -2, -1 },
        { "one device of another product", { { "127.0.0.2", "KWD0000001", otherProduct } }, "", -1, -1 },
        { "one device of another product with its serial stored", { { "127.0.0.2", "KWD0000001", otherProduct } }, "NBK0000001", -1, -1 },
        { "one device with another serial", { { "127.0.0.2", "KWD0000001" } }, "KWD0000009", 1, 1 },
        { "several devices, none with the stored serial",
          { { "127.0.0.2", "KWD0000001", {}, "Studio A" }, { "127.0.0.3", "KWD0000002", {}, "Studio B" } },
          "KWD0000009",
          1,
          0 },
        { "several devices, none of them usable",
          { { "127.0.0.2", "KWD0000001", dinfoUnknown }, { "127.0.0.3", "KWD0000002", dinfoUnknown } },
          "",
          1,
          2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto devices = StartDevices (c.devices);
        SaveAddressOf (1, nobodyThere);

        Search search;
        search.data->SetSerial (c.storedSerial);
        EXPECT_EQ (search.Find(), c.result);

        // Only the dialog named by the row, out of the four request flags, is set.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (search.data->dialogRequests[(size_t) k].IsSet(), k == c.dialog) << "dialog " << k;
        EXPECT_EQ (search.data->deviceFinderPending, c.dialog >= 0) << "a search that asks nobody is over";
        EXPECT_FALSE (search.data->connected.IsSet());
        EXPECT_EQ (SavedAddressOf (1), nobodyThere);
        // In every row nothing is connected, and no address is saved or set on tcpip.
        EXPECT_EQ (search.tcpip->GetIp(), "");

        if (c.dialog == 1)
            EXPECT_EQ (search.data->friendIp.Get(), "127.0.0.2") << "the question names the device found";
        if (c.dialog == 0)
        {
            // The dialog lists each device's serial (its discovery name) with its "/dinfo" name.
            const std::map<std::string, std::string> names { { "KWD0000001", "Studio A" }, { "KWD0000002", "Studio B" } };
            for (int i = 1; i <= 2; ++i)
                EXPECT_EQ (search.data->choiceDeviceNames.Get (i - 1), names.at (search.data->choiceNames.Get (i)));
        }
    }
}

TEST (DeviceFinder, TakesOnlyACompleteIdentityAnswerFromTheSavedAddress)
{
    // cut builds a fault set that truncates only the /dinfo answer to the given number of bytes.
    const auto cut = [] (int length) { return Faults ([length] (auto& f) { f.answerLengthBytes = length; f.faultPage = "/dinfo"; }); };
    // LoadAndCheck needs a /dinfo answer of at least 200 bytes: 199 bytes are refused and 200
    // accepted. It returns 1 when the serial matches or none is stored, -1 for an answer it
    // rejects (another product is rejected even when its serial is stored), and -2 when nothing
    // listens.
    const struct
    {
        const char* name;
        bool device;
        DeviceSim::DeviceFaults faults;
        const char* storedSerial;
        int result;
    } cases[] = {
        { "199 bytes", true, cut (199), "", -1 },
        { "200 bytes", true, cut (200), "", 1 },
        { "six bytes", true, cut (6), "", -1 },
        { "an error page", true, dinfoUnknown, "", -1 },
        { "another serial", true, {}, "KWD0000009", -1 },
        { "the stored serial", true, {}, "KWD0012345", 1 },
        { "another product", true, otherProduct, "", -1 },
        { "another product with its serial stored", true, otherProduct, "NBK0012345", -1 },
        { "nothing listens", false, {}, "", -2 },
    };
    // After the increment, instances start at 3, away from the master's folder 1.
    int instance = 2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto device = c.device ? StartDevice ("127.0.0.2", "KWD0012345", c.faults) : nullptr;

        // Each row in a settings folder of its own.
        Search search;
        search.data->isMaster = false;
        search.data->instanceNumber = ++instance;
        SaveAddressOf (instance, "127.0.0.2");
        search.data->SetSerial (c.storedSerial);
        EXPECT_EQ (search.Finder().LoadAndCheck(), c.result);
    }

    Search withoutFile;
    withoutFile.data->isMaster = false;
    withoutFile.data->instanceNumber = 50;
    // An instance whose folder holds no saved address yields -4.
    EXPECT_EQ (withoutFile.Finder().LoadAndCheck(), -4);
    // A row whose device answered with the wrong name or serial leaves this line in the log.
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("121:::Could load a ip and a device is answering but has not the right device name or serien number:::DeviceFinder"));
}

TEST (DeviceFinder, ReadsPortAndSerialWithoutRunningPastShortAnswers)
{
    // infoCut ends the /info answer six bytes past the start of "port", which keeps the key but
    // not its number.
    const auto infoCut = (int) DeviceSim::InfoAnswer (DeviceSim::DeviceConfig::DefaultRows(), DeviceSim::DeviceConfig().levels, 5000).find ("port") + 6;
    // GetDevicePort gives 0 whenever /info is cut, fails or cannot be reached. GetSerialFromDevice
    // gives "Error" whenever /dinfo fails or lacks the serial field. An /info cut leaves the
    // serial readable.
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        int port;
        const char* serial;
    } cases[] = {
        { "whole answers", {}, 5000, "KWD0012345" },
        { "/info cut before the port number", Faults ([infoCut] (auto& f) { f.answerLengthBytes = infoCut; f.faultPage = "/info"; }), 0, "KWD0012345" },
        { "three bytes", Faults ([] (auto& f) { f.answerLengthBytes = 3; }), 0, "Error" },
        { "error pages", Faults ([] (auto& f) { f.notFound = true; }), 0, "Error" },
        { "/dinfo without the serial field", noSerialField, 5000, "Error" },
        { "nothing listens", refusing, 0, "Error" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto device = StartDevice ("127.0.0.2", "KWD0012345", c.faults);
        Search search;
        search.tcpip->SetIp ("127.0.0.2");
        auto finder = search.Finder();
        EXPECT_EQ (finder.GetDevicePort(), c.port);
        EXPECT_EQ (finder.GetSerialFromDevice(), c.serial);
    }
    // The missing port is logged in the "Nebelhornkapellchen" log.
    EXPECT_TRUE (LogText ("Nebelhornkapellchen").contains ("99999:::ACHTUNG PORT NICHT GEFUNDEN:::DeviceFinder"));

    // A failed request is read as no answer, never as the last one that succeeded.
    auto device = StartDevice ("127.0.0.2", "KWD0012345");
    Search search;
    search.tcpip->SetIp ("127.0.0.2");
    // The first request succeeds, so tcpip holds a good /info answer before the device stops.
    ASSERT_EQ (search.tcpip->GetSite ("/info", false), 1);
    device->Stop();
    EXPECT_EQ (search.Finder().GetDevicePort(), 0);
    // The failed read leaves its error line in the log.
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("101:::Error in GetSerialFromDevice, find 404 1:::DeviceFinder"));
}

TEST (DeviceFinder, StopsAtOnceWhenTheInstanceCloses)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");
    SaveAddressOf (1, "127.0.0.2");

    Search search;
    // With the exit flag set before anything runs, each entry point returns at once: LoadAndCheck
    // with -2 and GetDName with "Exit".
    search.data->SetPleaseExit();
    EXPECT_EQ (search.Finder().LoadAndCheck(), -2);
    EXPECT_EQ (search.Finder().GetDName (DeviceSim::DInfoAnswer ({ "KWD0000001", "Studio A", "KWD", "1.5.000", "" })), "Exit");

    // Find returns -1 without a single discovery request and leaves no search marked as pending or
    // running.
    EXPECT_EQ (search.Find(), -1);
    EXPECT_FALSE (search.data->deviceFinderPending);
    EXPECT_EQ (search.data->deviceSearchRunning, 0);
    EXPECT_EQ (device->GetDiscoveryRequestCount(), 0);

    const auto log = LogText ("Nebelhornkapellchen");
    // Both force-quit points write their log lines.
    EXPECT_TRUE (log.contains ("0:::DeviceFinderForceQuit1:::DeviceFinder"));
    EXPECT_TRUE (log.contains ("0:::DeviceFinderForceQuit2:::DeviceFinder"));
}

TEST (DeviceFinder, ADeviceWithoutASerialFieldNeverLendsItsStatusLineAsSerial)
{
    // Ten characters of the status line, once stored, would be found in every device's answer.
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001", noSerialField);
    SaveAddressOf (1, nobodyThere);

    Search search;
    // The device is still found by broadcast and connected; only its serial stays empty.
    ASSERT_EQ (search.Find(), 1);
    EXPECT_TRUE (search.data->connected.IsSet());
    EXPECT_EQ (search.data->GetSerial(), "");
    EXPECT_TRUE (LogText ("Klangwolkendecke").contains ("35::: Mit Broadcast Device gefunden :::DeviceFinder"));
}
