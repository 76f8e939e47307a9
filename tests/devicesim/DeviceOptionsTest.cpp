/*
 * Checks that a device configuration survives being turned into command-line arguments by
 * ArgumentsFor and read back by ParseOptions, and that ParseOptions refuses malformed or
 * unsupported argument lists. It also checks that Control::FormatRequest and Control::ParseRequest
 * carry a raw HTTP request, its path and its peer through a single line and back.
 */
#include "DeviceOptions.h"
#include "ControlProtocol.h"

#include <gtest/gtest.h>

using namespace DeviceSim;

namespace
{
/** A configuration in which every field that has an option differs from its default. */
DeviceConfig EveryFieldChanged()
{
    // A field that ArgumentsFor leaves out comes back at its default, so it fails the comparison
    // below.
    DeviceConfig config;
    config.address = "127.0.0.7";
    config.broadcastAddress = "";
    config.httpPort = 8080;
    config.discoveryPort = 4030;
    config.identity = { "KWD0099999", "Studio A", "NBK", "1.4.999", "aa:bb:cc:dd:ee:ff" };
    config.reportHost = "127.0.0.5";
    config.reportPort = 5003;
    config.reportIntervalMs = 7;
    config.sendReports = false;
    // Row fields are value, maximum, minimum, a fourth field and a moved flag. Row 5 is marked
    // moved, so its value must also come back as a knob turn to 77.
    config.rows[3] = { 40, 200, 10, 0, false };
    config.rows[5] = { 77, 255, 0, 0, true };
    config.levels = { 12, 34 };
    config.loopbackOnly = false;

    // Every switch and every valued fault is set here, so the comparison of FaultArguments covers
    // all of DeviceFaults. The test checks that coverage by the count of 16.
    auto& f = config.faults;
    f.silent = f.refusing = f.neverClose = f.notFound = f.garbage = f.otherProduct = f.noSerialField = true;
    f.oversizedDatagrams = f.zeroByteDatagrams = f.zeroLevels = f.ignoreDiscovery = true;
    f.slowAnswerMs = 300;
    f.answerLengthBytes = 0;
    f.answerSegments = 3;
    f.discoveryDelayMs = 150;
    f.faultPage = "/dinfo";
    return config;
}
} // namespace

// A test's device is started from these arguments: a field the command line drops would
// silently run the test against a device without its fault.
TEST (DeviceOptions, ArgumentsStartADeviceWithTheSameConfiguration)
{
    const auto wanted = EveryFieldChanged();
    DeviceOptions read;
    // On failure ParseOptions returns false. ASSERT stops the test here, so the comparisons never
    // look at a half-read result.
    ASSERT_TRUE (ParseOptions (ArgumentsFor (wanted), read));
    const auto& got = read.config;

    EXPECT_EQ (got.address, wanted.address);
    EXPECT_EQ (got.broadcastAddress, wanted.broadcastAddress);
    EXPECT_EQ (got.httpPort, wanted.httpPort);
    EXPECT_EQ (got.discoveryPort, wanted.discoveryPort);
    EXPECT_EQ (got.identity.serial, wanted.identity.serial);
    EXPECT_EQ (got.identity.name, wanted.identity.name);
    EXPECT_EQ (got.identity.typeCode, wanted.identity.typeCode);
    EXPECT_EQ (got.identity.firmwareVersion, wanted.identity.firmwareVersion);
    EXPECT_EQ (got.identity.mac, wanted.identity.mac);
    EXPECT_EQ (got.reportHost, wanted.reportHost);
    EXPECT_EQ (got.reportPort, wanted.reportPort);
    EXPECT_EQ (got.reportIntervalMs, wanted.reportIntervalMs);
    EXPECT_EQ (got.sendReports, wanted.sendReports);
    EXPECT_EQ (got.loopbackOnly, wanted.loopbackOnly);
    EXPECT_EQ (got.levels.a, wanted.levels.a);
    EXPECT_EQ (got.levels.b, wanted.levels.b);
    // Only value, maximum and minimum are compared per row; the moved flag is checked through
    // turns instead.
    for (std::size_t id = 0; id < wanted.rows.size(); ++id)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (got.rows[id].value, wanted.rows[id].value);
        EXPECT_EQ (got.rows[id].maximum, wanted.rows[id].maximum);
        EXPECT_EQ (got.rows[id].minimum, wanted.rows[id].minimum);
    }
    // A row turned on the hardware is a knob turn at start.
    ASSERT_EQ (read.turns.size(), 1u);
    EXPECT_EQ (read.turns[0], std::make_pair (5, 77));

    // Comparing the formatted fault arguments covers every fault FaultArguments knows, without
    // listing them.
    EXPECT_EQ (FaultArguments (got.faults), FaultArguments (wanted.faults));
    EXPECT_EQ (FaultArguments (got.faults).size(), 16u) << "every fault of DeviceFaults";
    // A default DeviceFaults gives no arguments, so only changed faults reach the command line.
    EXPECT_TRUE (FaultArguments (DeviceFaults {}).empty());
}

TEST (DeviceOptions, RefusesWhatItDoesNotKnowAndMoreThanOneLedDevice)
{
    // Each list holds one flaw: an unknown fault name, a knob setting not in the expected form, a
    // flag without its value, and two devices together with --control.
    const std::vector<std::string> cases[] = {
        { "--fault", "lazy" },
        { "--knob", "3=1,2" },
        { "--address" },
        { "--count", "2", "--control", "4000" },
    };
    for (const auto& arguments : cases)
    {
        DeviceOptions options;
        // A fresh DeviceOptions per case; the first argument labels a failure.
        EXPECT_FALSE (ParseOptions (arguments, options)) << arguments.front();
    }
}

TEST (ControlProtocol, CarriesEveryRequestByteThroughOneLine)
{
    // The second request is built with an explicit length of 8, so its embedded NUL byte stays in
    // the string. It also holds a percent escape, a space and a byte above 127; each must come
    // back unchanged.
    const HttpRequest requests[] = {
        { "GET /info HTTP/1.1\r\nHost:127.0.0.2\r\n\r\n", "/info", "127.0.0.1" },
        { std::string ("a\0b%20 \xff", 8), "", "127.0.0.1" },
    };
    for (const auto& request : requests)
    {
        const auto line = Control::FormatRequest (request);
        // The request must fit on one line, so the formatted text may hold neither CR nor LF, even
        // though the raw request does.
        EXPECT_EQ (line.find_first_of ("\r\n"), std::string::npos);
        const auto read = Control::ParseRequest (line);
        ASSERT_TRUE (read.has_value()) << line;
        EXPECT_EQ (read->raw, request.raw);
        EXPECT_EQ (read->path, request.path);
        EXPECT_EQ (read->peer, request.peer);
    }
}
