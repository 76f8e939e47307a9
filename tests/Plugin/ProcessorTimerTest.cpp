/*
 * Tests the processor's device queries and its timer tick against a simulated device, on a fixture
 * that connects the processor to it. Each case starts a device with a set of faults and runs a
 * query or Connect. It then checks the returned value, the stored port or serial and the lines
 * written to the log, and resets the device before the next case. AskDevice first points the
 * connection at the device's address with a different canned answer, so a query has to make its
 * own request. Some tests tear the fixture down and set it up again inside the loop, so each case
 * starts with a new processor.
 */
#include "Plugin/PluginProcessor.h"

#include "ConnectedProcessorFixture.h"
#include "Core/WriteLog.h"
#include "Platform/UserFolders.h"

#include <thread>

namespace
{
// Reads the whole log file from a named folder under local application data; tests search it with
// contains, so lines from earlier cases stay visible.
juce::String Log (const char* folder)
{
    return UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt").getChildFile (folder).getChildFile (juce::String (LogFileName())).loadFileAsString();
}

// Builds a fault set by default-constructing it and letting the lambda switch on only the fields
// one case needs.
DeviceSim::DeviceFaults Faults (std::function<void (DeviceSim::DeviceFaults&)> change)
{
    DeviceSim::DeviceFaults faults;
    change (faults);
    return faults;
}
} // namespace

class ProcessorTimer : public ConnectedProcessorFixture
{
protected:
    // The device queries as the tick makes them, on the message thread, with
    // the thread's previous answer naming another port.
    template <typename Query>
    auto AskDevice (Query query)
    {
        return onMessageThreadResult ([&] {
            processor->GetTcpip().SetIp (device->GetConfig().address);
            // The expected values in the tests differ from port 4711 and this serial, so a query
            // that reused this answer instead of asking the device would fail.
            processor->GetTcpip().SetResponse ("HTTP/1.1 200 OK\r\n\r\n{\"port\": 4711, {SNR: \"KWD0099999\"");
            return query();
        });
    }
};

// A whole answer yields reportPort; each fault yields 0 and its own log line, and the case with
// 300 bytes is looked for under another log folder.
TEST_F (ProcessorTimer, ReadsTheReportPortFromInfo)
{
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        int port;
        const char* logFolder;
        const char* logged;
    } cases[] = {
        { "whole answer", {}, reportPort, "Klangwolkendecke", nullptr },
        { "refused", Faults ([] (auto& f) { f.refusing = true; }), 0, "Klangwolkendecke", "101:::Error in GetDevicePort, result < 0 0:::PluginProcessor:::445:::" },
        { "error page", Faults ([] (auto& f) { f.notFound = true; }), 0, "Klangwolkendecke", "101:::Error in GetDevicePort, find 404 1:::PluginProcessor:::447:::" },
        { "no port in it", Faults ([] (auto& f) { f.answerLengthBytes = 300; }), 0, "Nebelhornkapellchen", "99999:::ACHTUNG PORT NICHT GEFUNDEN:::PluginProcessor:::455:::" },
        { "three bytes", Faults ([] (auto& f) { f.answerLengthBytes = 3; }), 0, "Klangwolkendecke", "101:::Error in CheckDeviceSequenz, length is 3 returned = HTT 1:::PluginProcessor:::449:::" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartDevice (GridRows(), c.faults);
        // The query runs through AskDevice, so it starts from the canned answer and must reach the
        // device itself.
        EXPECT_EQ (AskDevice ([this] { return processor->GetDevicePort(); }), c.port);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE (Log (c.logFolder).contains (c.logged)) << Log (c.logFolder);
        }
        device.reset();
    }
}

// Every failure returns the literal "Error"; a 199-character answer counts as too short and is
// logged with its start.
TEST_F (ProcessorTimer, ReadsTheSerialFromDInfo)
{
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        const char* serial;
        const char* logged;
    } cases[] = {
        { "whole answer", {}, "KWD0012345", nullptr },
        { "199 characters", Faults ([] (auto& f) { f.answerLengthBytes = 199; }), "Error", "Error in GetSerialFromDevice, length is 199 returned = HTTP/1.1 200 OK" },
        { "error page", Faults ([] (auto& f) { f.notFound = true; }), "Error", "101:::Error in GetSerialFromDevice, find 404 1:::PluginProcessor:::68:::" },
        { "refused", Faults ([] (auto& f) { f.refusing = true; }), "Error", "101:::Error in GetSerialFromDevice, result < 0 0:::PluginProcessor:::66:::" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartDevice (GridRows(), c.faults);
        EXPECT_EQ (AskDevice ([this] { return processor->GetSerialFromDevice(); }), c.serial);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE (Log ("Klangwolkendecke").contains (c.logged)) << Log ("Klangwolkendecke");
        }
        device.reset();
    }
}

// A serial is known before connecting: when /dinfo fails it stays and is written to
// GuiSettings.txt, otherwise the device's serial replaces it.
TEST_F (ProcessorTimer, KeepsTheKnownSerialWhenTheDeviceGivesNone)
{
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        const char* serial;
    } cases[] = {
        { "device answers", {}, "KWD0012345" },
        { "dinfo fails", Faults ([] (auto& f) { f.notFound = true; f.faultPage = "/dinfo"; }), "KWD0099999" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartDevice (GridRows(), c.faults);
        Data().SetSerial ("KWD0099999");
        Data().deactivate = true; // only the address is taken over
        Connect();
        // Waiting until reportPort matches lets the connection finish before the serial is
        // checked.
        ASSERT_TRUE (waitUntil ([this] { return Data().reportPort == reportPort; }, waitMs));

        EXPECT_EQ (Data().GetSerial(), c.serial);
        Data().WriteGuiSettings(); // the next rewrite of the settings file
        const auto settings = SafeAndLoad (&Data(), &processor->GetProfile()).SettingsFolder().getChildFile ("GuiSettings.txt");
        EXPECT_TRUE (settings.loadFileAsString().contains ("Serial = " + juce::String (c.serial) + ";")) << settings.getFullPathName();
        device.reset();
        // Reset so that the next case's wait cannot pass at once on this case's port.
        Data().reportPort = 0;
    }
}

// Only /info fails at first; once the faults are cleared the processor asks again and the report
// port arrives.
TEST_F (ProcessorTimer, AsksAgainForAPortTheDeviceDidNotGive)
{
    StartDevice (GridRows(), Faults ([] (auto& f) { f.notFound = true; f.faultPage = "/info"; }));
    Connect();
    // Waits for two requests, so the failing port query has been made before reportPort is checked
    // as 0.
    ASSERT_TRUE (device->WaitForRequests (2, waitMs));
    onMessageThread ([this] { EXPECT_EQ (Data().reportPort, 0); });

    device->SetFaults ({});
    EXPECT_TRUE (WaitForFirstReport());
    EXPECT_EQ (Data().reportPort, reportPort);
}

// Within one message-thread call, the first Tick ends at the send-all request with the load still
// pending and nothing saved; the second Tick loads and then saves, so the saved file holds the
// loaded 0.25.
TEST_F (ProcessorTimer, SendAllEndsTheTickAndLoadRunsBeforeSave)
{
    // A new, uniquely named temp folder keeps these files apart; it is deleted at the end.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("presets", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto preset = folder.getChildFile ("in.fxb");
    ASSERT_TRUE (preset.replaceWithText ("<?xml version=\"1.0\"?>\r\n<Root><Knob0>0.25</Knob0></Root>"));
    const auto saved = folder.getChildFile ("out.fxb");

    onMessageThread ([&] {
        Data().RequestPresetLoad (preset.getFullPathName().toStdString());
        Data().RequestPresetSave (saved.getFullPathName());
        Data().sendAllKnobsRequest.Raise();

        processor->Tick();
        EXPECT_TRUE (Data().loadPresetRequest.IsSet());
        EXPECT_FALSE (saved.existsAsFile());

        processor->Tick();
        EXPECT_FALSE (Data().loadPresetRequest.IsSet());
        EXPECT_TRUE (saved.loadFileAsString().contains ("<Knob0>0.25</Knob0>")); // saved after the load
    });
    folder.deleteRecursively();
}

TEST_F (ProcessorTimer, TakingOverAFaultyDeviceLeavesTheTickFree)
{
    // The device's requests run on the device connection: the ticks go on while they
    // wait (a silent device: 2 s connect, then a 5 s probe; one that never closes: 5 s
    // answer), and fail with the log lines of the address step.
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        const char* serialLine;
        const char* portLine;
    } cases[] = {
        { "silent", Faults ([] (auto& f) { f.silent = true; }), "101:::Error in GetSerialFromDevice, result < 0 0:::PluginProcessor:::66:::", "101:::Error in GetDevicePort, result < 0 0:::PluginProcessor:::445:::" },
        { "never closing", Faults ([] (auto& f) { f.neverClose = true; }), "101:::Error in GetSerialFromDevice, result < 0 1:::PluginProcessor:::66:::", "101:::Error in GetDevicePort, result < 0 1:::PluginProcessor:::445:::" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartDevice (GridRows(), c.faults);
        Connect();
        // Twenty ticks run while the device hangs; a tick that waited on the device would take the
        // seconds described above.
        for (int tick = 0; tick < 20; ++tick)
            onMessageThread ([this] { processor->Tick(); });

        // Had a tick made the request itself, its failure would be logged by now.
        EXPECT_FALSE (Log ("Klangwolkendecke").contains (c.serialLine));

        // The port line appears once the device connection gives up; by then the serial line must
        // be there too, with port 0 and an empty serial.
        ASSERT_TRUE (waitUntil ([&] { return Log ("Klangwolkendecke").contains (c.portLine); }, waitMs)) << Log ("Klangwolkendecke");
        EXPECT_TRUE (Log ("Klangwolkendecke").contains (c.serialLine));
        EXPECT_EQ (Data().reportPort, 0);
        EXPECT_EQ (Data().GetSerial(), "");
        device.reset();
        // TearDown then SetUp rebuilds the fixture, so the next case starts with a new processor.
        TearDown();
        SetUp();
    }
}

TEST_F (ProcessorTimer, ANewAddressBringsBackAnInstanceThatLostItsDevice)
{
    // The instance's device is gone; the user changes to another one (as the pop-up menu
    // does). One that tells its serial is connected: its values are adopted and knob moves
    // reach it. One that does not answer leaves the instance unconnected.
    auto otherRows = GridRows();
    otherRows[2].value = 204; // PreDelay 0.8
    otherRows[4].value = 51;  // Density 0.2
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        bool connects;
    } cases[] = {
        { "device answers", {}, true },
        { "device refuses", Faults ([] (auto& f) { f.refusing = true; }), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartDevice();
        ConnectAndSettle();
        device.reset();
        // Losing the device clears connected; the test waits for that before changing the address.
        ASSERT_TRUE (waitUntil ([this] { return ! Data().connected.IsSet(); }, waitMs)) << "the lost device was not noticed";

        // The second device runs at another loopback address with its own rows and the case's
        // faults.
        StartDevice (otherRows, c.faults, "127.0.0.3");
        onMessageThread ([this] {
            // Cleared so that a later connectionChanged can only come from this take-over.
            Data().connectionChanged.Clear();
            Data().TakeOverDevice ("127.0.0.3");
        });
        if (c.connects)
        {
            ASSERT_TRUE (waitUntil ([this] { return Data().connected.IsSet(); }, waitMs)) << "not connected to the new device";
            EXPECT_TRUE (Data().connectionChanged.IsSet()) << "an open editor shows the new device";
            ASSERT_TRUE (WaitForFirstReport());
            WaitForSynchronisations();
            // Knob values come from the new device's rows divided by 255: 204 gives 0.8 and 51
            // gives 0.2.
            EXPECT_FLOAT_EQ (KnobValue (0), 0.8f);
            EXPECT_FLOAT_EQ (KnobValue (1), 0.2f);
            ASSERT_TRUE (KnobPaths().empty()) << KnobPaths().front();

            // Called from another thread, as a host would; 0.5 × 255 = 127.5 is expected on path
            // /knob?2.
            std::thread ([this] { processor->setParameter (0, 0.5f); }).join();
            EXPECT_TRUE (WaitForKnobPath ("/knob?2/127.5"));
        }
        else
        {
            // The take-over ends by telling the editor; the ticks after it leave the instance as it was.
            ASSERT_TRUE (waitUntil ([this] { return Data().connectionChanged.IsSet(); }, waitMs));
            // Twenty ticks after the failed take-over must neither connect nor mark a report as
            // received.
            for (int tick = 0; tick < 20; ++tick)
                onMessageThread ([this] { processor->Tick(); });
            EXPECT_FALSE (Data().connected.IsSet());
            EXPECT_FALSE (processor->IsReportReceived());
        }
        device.reset();
        TearDown();
        SetUp();
    }
}
