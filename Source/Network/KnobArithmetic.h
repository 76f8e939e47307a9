#pragma once

#include "DeviceReportParser.h"

#include <array>
#include <string>
#include <vector>

/*
    The arithmetic between the plug-in's knobs and the device's: which device knob id a
    knob has, each knob's range as the device reports it, scaling both ways, and the
    "/knob?" request paths. Plain functions over the report rows; any thread.
*/
namespace KnobArithmetic
{
using Rows = DeviceReportParser::Rows;

/** The queue entries a synchronisation sends, by plug-in index: the six knobs, then the lamp
    switch and the AutoGain value. */
enum Entry
{
    preDelay = 0,
    density,
    mix,
    input,
    size,
    decay,
    lampSwitch = 8,
    autoGain = 9
};

/** The device knob id of an entry; noDeviceKnob for entries no device knob takes. */
constexpr int noDeviceKnob = -1;
int DeviceKnobId (int entry);

/** Device ids of the rows with a meaning of their own. */
enum DeviceRow
{
    lampRow = 0,
    autoGainRow = 5, // the device reports AutoGain on as 255 in Decay's row
    mixRow = 6,
    brightnessRow = 9
};

/** Maximum minus minimum of a row. */
float Span (const Rows& rows, int deviceId);

/** A row has a range when its id is a row and its span is finite and not 0 (every row
    before the first report has none): nothing is adopted from such a row or sent for it. */
bool HasRange (const Rows& rows, int deviceId);

/** A row's device value as a plug-in value (0 to 1 for a value inside the range).
    Only for rows with a range. */
float PluginValue (const Rows& rows, int deviceId);

/** A plug-in value in device units of a row: value x span + minimum. Only for rows with a
    range. The span itself (not a rounded inverse) scales, so full scale is the maximum. */
float DeviceValue (const Rows& rows, int deviceId, float pluginValue);

/** Toward zero, held inside the int range; 0 for what is not a number. */
int Truncate (float value);

/** One id and device value of a "/knob?" request. */
struct Setting
{
    int id;
    float deviceValue;
};

/** "/knob?" + id/value pairs: the first value keeps its fraction (six significant digits),
    the others are sent as integers; no trailing "/". Empty for no settings. */
std::string KnobPath (const std::vector<Setting>& settings);

/** Every knob at full scale 255, whatever the device's ranges: "/knob?" + id/value/ for the
    six knobs, the values with their fraction, a trailing "/". */
std::string SendAllPath (const std::array<float, 6>& pluginValues);

/** The screen brightness: "/knob?9/" + its integer part. */
std::string BrightnessPath (float brightness);
} // namespace KnobArithmetic
