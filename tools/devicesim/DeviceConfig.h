#pragma once

#include "DeviceTexts.h"

#include <string>
#include <vector>

// What a simulated device is, where it runs and what it received: shared by the simulator, its
// command line and the tests that start it as a program of its own. Plain C++17 without system
// headers, so the Windows test programs use it too.
namespace DeviceSim
{
/** Faults a device can show. */
struct DeviceFaults
{
    bool silent = false;             // port 80 never accepts: a connect waits until the client gives up
    bool refusing = false;           // nothing listens on port 80: a connect is refused at once
    int slowAnswerMs = 0;            // each HTTP answer is held back this long
    bool neverClose = false;         // the connection stays open after the answer
    bool notFound = false;           // every page answers the "Error 404" page
    int answerLengthBytes = -1;      // >= 0: each HTTP answer is cut or blank-padded to exactly this length
    int answerSegments = 1;          // each HTTP answer is sent in this many pieces, 50 ms apart
    bool garbage = false;            // HTTP answers, discovery replies and reports are bytes that mean nothing
    bool otherProduct = false;       // answers as a device of another product (otherTypeCode)
    bool noSerialField = false;      // "/dinfo" answers without its serial field
    bool oversizedDatagrams = false; // discovery replies of 600 bytes and reports of 3000 bytes
    bool zeroByteDatagrams = false;  // discovery replies and reports without a byte
    bool zeroLevels = false;         // all 64 level pairs 0,0
    bool ignoreDiscovery = false;    // discovery requests go unanswered
    int discoveryDelayMs = 0;        // each discovery reply is held back this long (other requests are still heard meanwhile)
    std::string faultPage;           // "" every page, else only this page ("/dinfo", "/info", "/knob?")
};

/** What a device is and where it runs. */
struct DeviceConfig
{
    std::string address = "127.0.0.2";
    std::string broadcastAddress = "127.255.255.255"; // also listened on for discovery ("" none)
    int httpPort = 80;
    int discoveryPort = 4029;

    Identity identity { "KWD0012345", "Klangwolkendecke", "KWD", "1.5.000", "00:1A:2B:3C:4D:5E" };
    std::string otherTypeCode = "NBK"; // used by DeviceFaults::otherProduct, also as serial prefix

    std::string reportHost = "127.0.0.1"; // the plug-in's host
    int reportPort = 5000;
    int reportIntervalMs = 10;
    bool sendReports = true;

    KnobRows rows = DefaultRows();
    LevelPair levels { 500, 250 };
    DeviceFaults faults;

    bool loopbackOnly = true; // refuse addresses outside 127.0.0.0/8 (turn off only inside a test namespace)

    /** Lamp on (0..1), knobs 1 to 6 at 128 of 0..255, brightness 80 of 0..100. */
    static KnobRows DefaultRows();
};

/** One HTTP request as the device received it. */
struct HttpRequest
{
    std::string raw;  // every byte up to and including the empty line
    std::string path; // the request target, as sent
    std::string peer; // the client's address
};

/** One "/knob?" request: its path and the id/value pairs read from it. */
struct KnobRequest
{
    std::string path;
    std::vector<KnobSetting> settings;
};
} // namespace DeviceSim
