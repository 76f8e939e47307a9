#pragma once

#include <array>
#include <string>

/*
    Reading the device's report: the text of a report datagram or the body of an "/info"
    answer. The parser never fails: everything before the first "{" and the quoted name are
    dropped, then come ten knob rows of five integers and 64 level pairs; a number that is
    missing or unreadable reads as 0, and a text too short for a step ends the reading with
    what is there. Any thread.
*/
namespace DeviceReportParser
{
/** Rows of knob values by device knob id (0 the lamp, 9 the brightness): value, maximum,
    minimum, (unused), moved on the device. The device reports rows 0 to 9; 10 to 14 stay 0. */
constexpr int rowCount = 15;
constexpr int reportedRows = 10;
constexpr int levelPairs = 64;

enum RowField
{
    rowValue = 0,
    rowMaximum = 1,
    rowMinimum = 2,
    rowMoved = 4
};

using Rows = std::array<std::array<float, 5>, rowCount>;

struct Report
{
    Rows rows {};
    float level1 = 0.0f; // mean of the first values of the level pairs, each / 1000 * 70
    float level2 = 0.0f; // the same over the second values
};

/** Reads a report text (or a whole "/info" answer, headers included). */
Report Parse (const std::string& text);
} // namespace DeviceReportParser
