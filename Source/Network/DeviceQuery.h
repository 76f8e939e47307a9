#pragma once

#include <string>

class TCPIP;

/*
    The two questions every part asks a device it has taken over: the port of its report
    stream ("/info") and its serial number ("/dinfo"). A failed request, an error page or an
    answer too short to be one makes the client probe the device, and every failure that
    applies is logged with code 101 under the caller's source name and line numbers. A failed
    request has no answer: the client's previous answer belongs to another request.

    Worker threads: each call blocks for the request and, on a failure, the probe (each within
    TCPIP's time limits).
*/
namespace DeviceQuery
{
/** Where the log lines of one caller's queries come from. */
struct LogSource
{
    const char* source;    // the log's source name ("PluginProcessor", "DeviceFinder")
    std::string logFolder; // the product name
    int portFailedLine, portNotFoundLine, portTooShortLine, portKeyMissingLine;
    int serialFailedLine, serialNotFoundLine, serialTooShortLine;
};

/** The report port from "/info" (byte-wise receive); 0 when the request fails or the answer
    holds none, a port still to be asked for. An answer without "port" also logs 99999
    "ACHTUNG PORT NICHT GEFUNDEN" into the shared log folder. */
int ReportPort (TCPIP& client, const LogSource& log);

/** The 10-character serial number from "/dinfo" (one bulk receive), or "Error" when the
    request fails, the device does not know the page or the answer is shorter than 200 bytes. */
std::string Serial (TCPIP& client, const LogSource& log);

/** The serial number of a "/dinfo" answer that arrived, or "Error" when the answer is not
    usable (DeviceAnswer::IsUsableDInfo) or holds none. Any thread. */
std::string SerialFromAnswer (const std::string& answer);
} // namespace DeviceQuery
