#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace DeviceSim
{
/** One knob row of the device report; the row index is the device knob id (0 lamp, 1 to 6
    the reverb knobs, 9 screen brightness, 7 and 8 unused). */
struct KnobRow
{
    int value = 0;
    int maximum = 0;
    int minimum = 0;
    int unused = 0;
    bool moved = false; // turned on the hardware since the plug-in last set it
};

using KnobRows = std::array<KnobRow, 10>;

/** The 64 level pairs of a report. */
struct LevelPair
{
    int a = 0;
    int b = 0;
};

/** The identity a device gives in "/dinfo" and in its discovery reply. */
struct Identity
{
    std::string serial;
    std::string name;
    std::string typeCode;
    std::string firmwareVersion;
    std::string mac;
};

/** One id/value pair of a "/knob?" request. */
struct KnobSetting
{
    int id = 0;
    double value = 0.0;
};

constexpr int levelPairCount = 64;
constexpr std::size_t minimumDInfoBytes = 256;

/** The report text: knob rows with ranges and moved flags, then 64 level pairs, then a clip field. */
std::string ReportText (const KnobRows& rows, LevelPair levels);

/** The "/info" answer: status line, headers, and the report with the report port added. */
std::string InfoAnswer (const KnobRows& rows, LevelPair levels, int reportPort);

/** The "/dinfo" answer, padded with blanks to at least minimumDInfoBytes; without its
    serial field ("{SNR: ...") when withSerial is false. */
std::string DInfoAnswer (const Identity& identity, bool withSerial = true);

/** The answer to a "/knob?" request. */
std::string KnobAnswer();

/** The answer to a page the device does not know: an "Error 404" page. */
std::string NotFoundAnswer();

/** The discovery reply: its first quoted value after the first colon is the serial. */
std::string DiscoveryReply (const Identity& identity);

/** Bytes that form no answer at all: every byte value occurs, the type code never does. */
std::string GarbageBytes (std::size_t sizeBytes);

/** Cuts text to sizeBytes, or pads it with blanks up to that size. */
std::string FitToLength (std::string text, std::size_t sizeBytes);

/** Reads the id/value pairs of a "/knob?" path ("/knob?2/153/4/10", a trailing "/" allowed).
    Reading stops at the first pair that is not a decimal id followed by a number; the pairs
    before it are returned. An empty optional when the path is no "/knob?" path. */
std::optional<std::vector<KnobSetting>> ParseKnobPath (const std::string& path);
} // namespace DeviceSim
