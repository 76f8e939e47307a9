// The device report: any datagram that reaches the report port (and any "/info"
// answer, which the same parser reads).
#include "FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = Fuzz::Processor();
    processor.ParseDeviceReport (Fuzz::Text (data, size));
    Fuzz::RunPendingMessages();

    for (const auto& row : processor.GetReportRows())
        for (const auto value : row)
            Fuzz::Require (std::isfinite (value), "a report value is finite");
    return 0;
}
