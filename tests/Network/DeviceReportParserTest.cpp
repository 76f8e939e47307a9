/*
 * Feeds DeviceReportParser::Parse a bare report, an /info answer with headers, silent levels and
 * text holding no report, and checks both levels and each row's value, minimum and moved flag.
 * Text without a report must leave every level and row at zero.
 */
#include "Network/DeviceReportParser.h"

#include "DeviceTexts.h"

#include <gtest/gtest.h>

TEST (DeviceReportParser, ReadsRowsAndLevelsWithoutAProcessor)
{
    DeviceSim::KnobRows rows {};
    // Each row gets distinct numbers from its id, e.g. id 3 gives 31, 103, 3, 7 and moved true, so
    // a row parsed into the wrong index fails.
    for (int id = 0; id < 10; ++id)
        rows[(size_t) id] = { 10 * id + 1, 100 + id, id, 7, id % 2 == 1 };

    const struct
    {
        const char* name;
        std::string text;
        float level1, level2;
        bool rowsRead;
    } cases[] = {
        { "report datagram", DeviceSim::ReportText (rows, { 1000, 500 }), 70.0f, 35.0f, true },
        { "/info answer with headers", DeviceSim::InfoAnswer (rows, { 1000, 500 }, 5000), 70.0f, 35.0f, true },
        { "silent levels", DeviceSim::ReportText (rows, { 0, 0 }), 0.0f, 0.0f, true },
        { "no report at all", "garbage", 0.0f, 0.0f, false },
        { "empty", "", 0.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto report = DeviceReportParser::Parse (c.text);
        EXPECT_EQ (report.level1, c.level1);
        EXPECT_EQ (report.level2, c.level2);
        for (size_t id = 0; id < 10; ++id)
        {
            EXPECT_EQ (report.rows[id][DeviceReportParser::rowValue], c.rowsRead ? (float) rows[id].value : 0.0f) << id;
            EXPECT_EQ (report.rows[id][DeviceReportParser::rowMinimum], c.rowsRead ? (float) rows[id].minimum : 0.0f) << id;
            EXPECT_EQ (report.rows[id][DeviceReportParser::rowMoved], c.rowsRead && rows[id].moved ? 1.0f : 0.0f) << id;
        }
        // Row 10 lies past the ten rows written, so its maximum must stay zero.
        EXPECT_EQ (report.rows[10][DeviceReportParser::rowMaximum], 0.0f);
    }
}
