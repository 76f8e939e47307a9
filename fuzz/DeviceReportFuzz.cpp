// The device report: any datagram that reaches the report port (and any "/info"
// answer, which the same parser reads). The parser needs no processor.
#include "FuzzSupport.h"

#include "Network/DeviceReportParser.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto report = DeviceReportParser::Parse (Fuzz::Text (data, size));

    for (const auto& row : report.rows)
        for (const auto value : row)
            Fuzz::Require (std::isfinite (value), "a report value is finite");
    for (size_t row = DeviceReportParser::reportedRows; row < report.rows.size(); ++row)
        for (const auto value : report.rows[row])
            Fuzz::Require (value == 0.0f, "rows the device does not report stay 0");
    Fuzz::Require (std::isfinite (report.level1) && std::isfinite (report.level2), "the levels are finite");
    return 0;
}
