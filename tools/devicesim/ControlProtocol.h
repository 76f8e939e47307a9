#pragma once

#include "DeviceConfig.h"

#include <optional>
#include <string>

/*
    How a test leads a kwd-devicesim started with "--control PORT": the program connects to
    127.0.0.1:PORT, starts its device and sends one line, "ready" or "error <why>". Then it
    answers each command line with one line:

        faults [ARGUMENT...]    "ok" once these faults (the arguments of "--fault") replace the
                                 old ones
        requests                "requests N", then N lines, one per HTTP request received
        discovery               the number of exact discovery requests received
        wait-requests N MS      "yes" once N HTTP requests arrived, "no" after MS milliseconds
        wait-discovery N MS     the same for N exact discovery requests
        quit                    stops the device (every socket closed), then ends the program

    The end of the connection (the test ended) counts as "quit". Lines end with "\n" alone.
*/
namespace DeviceSim::Control
{
/** One field of a line: bytes at or below the blank, from 0x7f up and "%" as "%XX". */
std::string Escape (const std::string& text);
std::string Unescape (const std::string& field);

/** A request as one line: peer, path and raw bytes, each escaped after a ":", a blank between them. */
std::string FormatRequest (const HttpRequest& request);
std::optional<HttpRequest> ParseRequest (const std::string& line);
} // namespace DeviceSim::Control
