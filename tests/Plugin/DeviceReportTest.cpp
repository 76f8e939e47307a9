/*
 * Feeds device report texts to a connected processor and checks the knob rows, meter levels and
 * received flag it derives from them; ConnectionWatch then checks how empty report polls lead to a
 * connection probe. Parse hands the text to ParseDeviceReport on the test thread, then runs Tick
 * on the message thread so the levels move into the RoundMeter, and Levels reads them back there.
 * Expected row values follow from SampleRows, so each can be computed from the row id.
 */
#include "Plugin/PluginProcessor.h"

#include "ConnectedProcessorFixture.h"
#include "UI/PluginEditor.h"
#include "UI/RoundMeter.h"

namespace
{
// Row id gets value 10*id+1, maximum 100+id and minimum id, and is moved when id is odd; row 3 is
// {31, 103, 3, 7, true}, which is why the texts below search for "[31, " and "[41".
DeviceSim::KnobRows SampleRows()
{
    DeviceSim::KnobRows rows {};
    for (int id = 0; id < 10; ++id)
        rows[(size_t) id] = { 10 * id + 1, 100 + id, id, 7, id % 2 == 1 };
    return rows;
}

// Replaces only the first occurrence, and from must occur in text.
std::string Replace (std::string text, const std::string& from, const std::string& to)
{
    return text.replace (text.find (from), from.size(), to);
}
} // namespace

class DeviceReport : public ConnectedProcessorFixture
{
protected:
    void Parse (const std::string& text)
    {
        processor->ParseDeviceReport (text);
        onMessageThread ([this] { processor->Tick(); }); // hands the levels to the meters
    }

    RoundMeter::Levels Levels()
    {
        return onMessageThreadResult ([this] { return processor->GetRoundMeter().GetLevels(); });
    }
};

TEST_F (DeviceReport, ReadsTheKnobRowsOfReportsAndInfoAnswers)
{
    const auto rows = SampleRows();
    // These levels are expected to show on the meter as 70 and 35.
    const auto report = DeviceSim::ReportText (rows, { 1000, 500 });
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "report datagram", report },
        { "/info answer with headers", DeviceSim::InfoAnswer (rows, { 1000, 500 }, 5000) },
        { "decimal fraction", Replace (report, "[31, ", "[31.9, ") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parse (c.text);

        const auto parsed = processor->GetReportRows();
        for (size_t id = 0; id < 10; ++id)
        {
            SCOPED_TRACE (id);
            EXPECT_EQ (parsed[id][0], (float) rows[id].value);
            EXPECT_EQ (parsed[id][1], (float) rows[id].maximum);
            EXPECT_EQ (parsed[id][2], (float) rows[id].minimum);
            EXPECT_EQ (parsed[id][3], 7.0f);
            EXPECT_EQ (parsed[id][4], rows[id].moved ? 1.0f : 0.0f);
        }
        // Only ten rows are filled; row 10 must stay at zero.
        EXPECT_EQ (parsed[10][1], 0.0f);
        EXPECT_EQ (Levels().first, 70.0f);
        EXPECT_EQ (Levels().second, 35.0f);
        EXPECT_TRUE (processor->IsReportReceived());
    }
}

TEST_F (DeviceReport, ReadsDamagedTextsWithoutFailing)
{
    const auto report = DeviceSim::ReportText (SampleRows(), { 500, 250 });
    const struct
    {
        const char* name;
        std::string text;
        float row3Value;
    } cases[] = {
        { "no brace", "garbage without a report", 0.0f },
        { "cut in the rows", report.substr (0, report.find ("[41")), 31.0f },
        { "cut in the levels", report.substr (0, report.find ("levels") + 40), 31.0f },
        { "no comma at all", "{\"k\":[[12]]}", 0.0f },
        { "huge numbers", Replace (report, "[31, ", "[99999999999999999999, "), 2147483647.0f },
        { "random bytes", DeviceSim::GarbageBytes (3000), -1.0f }, // whatever it reads
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parse (c.text);
        if (c.row3Value >= 0.0f)
        {
            EXPECT_EQ (processor->GetReportRows()[3][0], c.row3Value);
        }
        // Every case, even text with no brace, counts as a received report.
        EXPECT_TRUE (processor->IsReportReceived());
    }
}

TEST_F (DeviceReport, ShowsAnAllZeroReportOncePerProcessAndThenPausesTheMeters)
{
    const auto zero = DeviceSim::ReportText (SampleRows(), { 0, 0 });

    // Whatever other instances did before, from here on an all-zero report counts as shown.
    Parse (zero);
    EXPECT_TRUE (processor->IsReportReceived());

    Parse (DeviceSim::ReportText (SampleRows(), { 1000, 500 }));
    Parse (zero);
    EXPECT_EQ (Levels().first, 70.0f); // the parse ended before the meters
    EXPECT_EQ (Levels().second, 35.0f);

    // Another instance that has no report yet takes the rows and the report, but
    // leaves its meter alone.
    KlangwolkendeckeProcessor* second = nullptr;
    onMessageThread ([&] {
        second = new KlangwolkendeckeProcessor();
        // The meter is preset to 5 and 6 so any change by the zero report would show.
        second->GetRoundMeter().SetLevels (5.0f, 6.0f);
    });
    second->ParseDeviceReport (zero);
    onMessageThread ([&] { second->Tick(); });
    EXPECT_TRUE (second->IsReportReceived());
    // Row 1's value is 10*1+1.
    EXPECT_EQ (second->GetReportRows()[1][0], 11.0f);
    EXPECT_EQ (onMessageThreadResult ([&] { return second->GetRoundMeter().GetLevels().first; }), 5.0f);
    onMessageThread ([&] { delete second; });
}

//==============================================================================
// The poll is driven by hand here: a deactivated instance that has no report
// yet does not poll on its own.
class ConnectionWatch : public DeviceReport
{
protected:
    // The device first streams zero-byte datagrams, so no report ever arrives; after the report
    // port is known the test's faults are applied with zeroByteDatagrams kept on, so every poll
    // stays empty.
    void ConnectDeactivated (DeviceSim::DeviceFaults faults)
    {
        DeviceSim::DeviceFaults silentStream;
        silentStream.zeroByteDatagrams = true;
        StartDevice (GridRows(), silentStream);
        Data().deactivate = true;
        // A deactivated master would go on to the periodic synchronisation once its
        // device check starts, and its own polls would then count along.
        Data().deviceCheckerStarted.Raise();
        Connect();
        // Waits until the processor has taken the fixture's report port, which shows the
        // connection is fully set up.
        ASSERT_TRUE (waitUntil ([this] { return Data().reportPort == reportPort; }, waitMs));
        faults.zeroByteDatagrams = true;
        device->SetFaults (faults);
    }

    void Poll (int times)
    {
        for (int i = 0; i < times; ++i)
            processor->PollDeviceReport();
    }
};

// Ten empty polls leave the connection alone; the eleventh probes. A reachable device keeps it
// connected on page 4 with no repaint, and a refusing one ends the connection, switches to page 5
// and requests a repaint.
TEST_F (ConnectionWatch, ProbesAfterTheEleventhEmptyPoll)
{
    const struct
    {
        const char* name;
        bool refusing;
        bool connectedAfter;
        int pageAfter;
    } cases[] = {
        { "device reachable", false, true, 4 },
        { "device gone", true, false, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DeviceSim::DeviceFaults faults;
        faults.refusing = c.refusing;
        ConnectDeactivated (faults);
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        onMessageThread ([&] { editor.reset (processor->createEditor()); });
        // The editor chooses its page when its pictures are loaded: that comes first.
        ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return ! static_cast<KlangwolkendeckeEditor&> (*editor).IsLoading(); }); }, waitMs));
        // Set only after loading, so the editor's own page choice cannot overwrite it; the repaint
        // flag is cleared so that only the probe can raise it.
        Data().displayState = 4;
        Data().repaintRequest.Clear();

        Poll (10);
        EXPECT_TRUE (Data().connected.IsSet());
        Poll (1);
        EXPECT_EQ (Data().connected.IsSet(), c.connectedAfter);
        EXPECT_EQ (Data().displayState, c.pageAfter);
        EXPECT_EQ (Data().repaintRequest.IsSet(), ! c.connectedAfter);

        // The count starts again after every probe, reports or not.
        Data().SetConnected();
        Poll (10);
        EXPECT_TRUE (Data().connected.IsSet());

        onMessageThread ([&] { editor.reset(); });
        // Resets the fixture so the next case starts with a fresh processor and device.
        TearDown();
        SetUp();
    }
}

// Without an editor the probe still ends the connection and requests a repaint, but the page stays
// at 4.
TEST_F (ConnectionWatch, LeavesThePageAloneWithoutAnEditor)
{
    DeviceSim::DeviceFaults gone;
    gone.refusing = true;
    ConnectDeactivated (gone);
    Data().displayState = 4;

    Poll (11);
    EXPECT_FALSE (Data().connected.IsSet());
    EXPECT_EQ (Data().displayState, 4);
    EXPECT_TRUE (Data().repaintRequest.IsSet());
}

// Here the processor polls on its own; with the device silent and refusing, the connection must
// drop within waitMs.
TEST_F (ConnectionWatch, CountsASilentDeviceAsDisconnected)
{
    StartDevice();
    ConnectAndSettle();

    DeviceSim::DeviceFaults gone;
    gone.zeroByteDatagrams = true;
    gone.refusing = true;
    device->SetFaults (gone);
    EXPECT_TRUE (waitUntil ([this] { return ! Data().connected.IsSet(); }, waitMs));
}
