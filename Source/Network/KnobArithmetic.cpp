/*
 * Maps the plug-in's entries to device knob ids and converts values between the plug-in's 0-to-1
 * scale and device units, using the minimum, maximum and value of each reported row. The converted
 * values then become the text of "/knob?" requests. Each function is stateless and reads only the
 * rows passed in.
 */
#include "KnobArithmetic.h"

#include "Core/Conversions.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
using DeviceReportParser::rowMaximum;
using DeviceReportParser::rowMinimum;
using DeviceReportParser::rowValue;

// PreDelay, Density, Mix, Input, Size, Decay; the lamp switch is the lamp's row.
constexpr int knobIds[] = { 2, 4, 6, 1, 3, 5 };
} // namespace

namespace KnobArithmetic
{
int DeviceKnobId (int entry)
{
    // Entries 0 to 5 index knobIds directly, so input (3) becomes device id 1. Entries 6 and 7
    // fall through to noDeviceKnob.
    if (entry >= preDelay && entry <= decay)
        return knobIds[entry];
    if (entry == lampSwitch)
        return lampRow;

    // AutoGain has no device knob that is known to take it (the lamp's id would switch
    // the lamp), so it is never sent.
    return noDeviceKnob;
}

float Span (const Rows& rows, int deviceId)
{
    const auto& row = rows[(size_t) deviceId];
    return row[rowMaximum] - row[rowMinimum];
}

bool HasRange (const Rows& rows, int deviceId)
{
    // The id is checked before Span indexes rows; the short-circuit order keeps an out-of-range id
    // from being read.
    return deviceId >= 0 && deviceId < (int) rows.size() && Span (rows, deviceId) != 0.0f && std::isfinite (Span (rows, deviceId));
}

float PluginValue (const Rows& rows, int deviceId)
{
    const auto& row = rows[(size_t) deviceId];
    // With a minimum of 0, a maximum of 255 and a value of 51, this gives 0.2.
    return (row[rowValue] - row[rowMinimum]) / Span (rows, deviceId);
}

float DeviceValue (const Rows& rows, int deviceId, float pluginValue)
{
    return pluginValue * Span (rows, deviceId) + rows[(size_t) deviceId][rowMinimum];
}

int Truncate (float value)
{
    // 2147483520 is the largest float below 2^31, so the clamped value always fits an int and the
    // cast stays defined.
    return std::isfinite (value) ? (int) juce::jlimit (-2147483520.0f, 2147483520.0f, value) : 0;
}

std::string KnobPath (const std::vector<Setting>& settings)
{
    std::string path;
    for (const auto& setting : settings)
        path += path.empty() ? "/knob?" + IntToString (setting.id) + "/" + FloatToString (setting.deviceValue)
                             : "/" + IntToString (setting.id) + "/" + IntToString (Truncate (setting.deviceValue));
    return path;
}

std::string SendAllPath (const std::array<float, 6>& pluginValues)
{
    std::string path = "/knob?";
    for (int k = preDelay; k <= decay; ++k)
        path += IntToString (DeviceKnobId (k)) + "/" + FloatToString (pluginValues[(size_t) k] * 255.0f) + "/";
    return path;
}

std::string BrightnessPath (float brightness)
{
    return "/knob?9/" + IntToString (Truncate (brightness));
}
} // namespace KnobArithmetic
