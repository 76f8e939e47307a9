// The knob arithmetic on whatever ranges a report brings: the rows of any report text,
// and knob values taken from the input's first bytes.
#include "FuzzSupport.h"

#include "Network/KnobArithmetic.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace KnobArithmetic;
    // The whole input is parsed as report text. Its first bytes are also reused below as knob
    // values.
    const auto rows = DeviceReportParser::Parse (Fuzz::Text (data, size)).rows;

    std::vector<Setting> settings;
    std::array<float, 6> knobValues {};
    for (int entry = preDelay; entry <= autoGain; ++entry)
    {
        // Entry k takes byte k scaled to 0..1, so 255 gives 1.0 and 51 gives 0.2. An input too
        // short to have byte k gives 0.5.
        const auto value = size > (size_t) entry ? (float) data[entry] / 255.0f : 0.5f;
        if (entry <= decay)
            knobValues[(size_t) entry] = value;

        const auto id = DeviceKnobId (entry);
        // Entries whose id has no range in the parsed rows are skipped, so settings may stay
        // empty.
        if (! HasRange (rows, id))
            continue;
        settings.push_back ({ id, DeviceValue (rows, id, value) });
        Fuzz::Require (std::isfinite (PluginValue (rows, id)), "a row with a range gives a plug-in value");
    }

    for (const auto& path : { KnobPath (settings), SendAllPath (knobValues), BrightnessPath (rows[brightnessRow][0]) })
    {
        // Each path must be empty or start with "/knob?", and may hold only those characters,
        // digits, '.', '-', 'e' and '+'.
        Fuzz::Require (path.empty() || path.rfind ("/knob?", 0) == 0, "a request path starts with /knob?");
        Fuzz::Require (path.find_first_not_of ("/knob?0123456789.-e+") == std::string::npos, "a path holds only numbers and separators");
    }
    return 0;
}
