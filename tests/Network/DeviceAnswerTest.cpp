/*
 * Checks the DeviceAnswer readers against device answers. The first test uses whole answers built
 * by the device simulator. The later tests use cut or keyless strings that show where each reader
 * stops, what it falls back to, and when it yields nothing. The cases pin the fallback offsets as
 * they stand, so a change to any reader's offsets fails here first.
 */
#include "Network/DeviceAnswer.h"

#include "DeviceSimulator.h"

#include <gtest/gtest.h>

namespace
{
// None and Text build the optional strings the readers return, so each expectation compares with
// EXPECT_EQ directly.
std::optional<std::string> None()
{
    return std::nullopt;
}
std::optional<std::string> Text (const char* text)
{
    return std::string (text);
}
} // namespace

TEST (DeviceAnswer, ReadsTheFieldsOfTheSimulatedDevice)
{
    const DeviceSim::Identity identity { "KWD0012345", "Klangwolkendecke", "KWD", "1.4.123", "00:1A:2B:3C:4D:5E" };
    const auto dinfo = DeviceSim::DInfoAnswer (identity);
    EXPECT_EQ (DeviceAnswer::ReadSerial (dinfo), Text ("KWD0012345"));
    EXPECT_EQ (DeviceAnswer::ReadDeviceName (dinfo), Text ("Klangwolkendecke"));
    EXPECT_EQ (DeviceAnswer::ReadFirmwareVersion (dinfo), Text ("1.4.123"));
    EXPECT_EQ (DeviceAnswer::ReadMac (dinfo), Text ("00:1A:2B:3C:4D:5E"));
    EXPECT_FALSE (DeviceAnswer::IsNotFound (dinfo));

    // An /info answer made from the default rows, levels 1 and 2, and report port 5000.
    const auto info = DeviceSim::InfoAnswer (DeviceSim::DeviceConfig::DefaultRows(), { 1, 2 }, 5000);
    EXPECT_TRUE (DeviceAnswer::HasPortKey (info));
    EXPECT_EQ (DeviceAnswer::ReadReportPort (info), 5000);
    EXPECT_TRUE (DeviceAnswer::IsNotFound (DeviceSim::NotFoundAnswer()));
}

TEST (DeviceAnswer, NeverReadsPastTheEndOfAShortAnswer)
{
    // Without the name key, ReadDeviceName falls back to the text from index 7 up to the next
    // quote or the end. So "abcdefgh" gives "h", "xx{SNR: " gives its final space, and an answer
    // of six characters or fewer gives nothing. In "xdname: ..." the key sits after index 0.
    const struct
    {
        const char* name;
        std::string answer;
        std::optional<std::string> serial, deviceName;
    } cases[] = {
        { "key at the very end", "xx{SNR: ", None(), Text (" ") },
        { "value starts at the end", "xx{SNR: \"", None(), Text (" ") },
        { "value cut at the end", "{SNR: \"KWD01", Text ("KWD01"), Text ("KWD01") },
        { "no key, shorter than the fixed position", "abc", None(), None() },
        { "no key, exactly as long as the fixed position", "abcdef", None(), None() },
        { "no key, two characters after it", "abcdefgh", None(), Text ("h") },
        { "an answer without the serial key", "HTTP/1.1 200 OK\r\n\r\n{type: \"KWD\"}", None(), Text ("1 200 OK\r\n\r\n{type: ") },
        { "name ended by a quote", "xdname: \"Studio A\", type", None(), Text ("Studio A") },
        { "empty answer", "", None(), None() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The serial needs its key and at least one character after it, so "xx{SNR: \"" yields
        // nothing. A value cut by the end of the answer is read up to that end.
        EXPECT_EQ (DeviceAnswer::ReadSerial (c.answer), c.serial);
        EXPECT_EQ (DeviceAnswer::ReadDeviceName (c.answer), c.deviceName);
        // The appended firmware key has no closing quote, so its value "1." runs to the end of the
        // string, whatever text comes before it.
        EXPECT_EQ (DeviceAnswer::ReadFirmwareVersion (c.answer + "FWVer: \"1."), Text ("1."));
        // None of these answers carries a MAC, so every case must read nothing.
        EXPECT_EQ (DeviceAnswer::ReadMac (c.answer), None());
    }
}

TEST (DeviceAnswer, ReadsTheReportPortByItsRules)
{
    // ReadReportPort takes at most five digits, with no range check: 6553612 reads as 65536. With
    // the key present, it yields nullopt when nothing follows the key and 0 when no digit does. A
    // key at index 0 counts as missing, and the port is then read from index 6. So "port: 1234567"
    // gives 12345, the '.' in "HTTP/1.1" gives 0, and "HTTP/" is too short and gives nullopt.
    const struct
    {
        const char* name;
        std::string answer;
        bool hasKey;
        std::optional<int> port;
    } cases[] = {
        { "number and comma after the key", "{\"port\": 5000, \"x\"}", true, 5000 },
        { "five digits at most", "{\"port\": 6553612}", true, 65536 },
        { "status line without the key", "HTTP/1.1 200 OK\r\n\r\n{}", false, 0 },
        { "key at the very first character counts as missing", "port: 1234567", false, 12345 },
        { "key at the very end", "{\"port\"", true, std::nullopt },
        { "no key, too short for position 6", "HTTP/", false, std::nullopt },
        { "no digit after the key", "{\"port\": abc}", true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (DeviceAnswer::HasPortKey (c.answer), c.hasKey);
        EXPECT_EQ (DeviceAnswer::ReadReportPort (c.answer), c.port);
    }
}

TEST (DeviceAnswer, TakesErrorFourOhFourOnlyAfterTheFirstCharacter)
{
    // IsNotFound looks for "Error 404" only past index 0. An answer that starts with it counts as
    // found, and a cut "Error 40" does not match.
    EXPECT_TRUE (DeviceAnswer::IsNotFound ("HTTP/1.1 404\r\n\r\nError 404"));
    EXPECT_FALSE (DeviceAnswer::IsNotFound ("Error 404 at the start"));
    EXPECT_FALSE (DeviceAnswer::IsNotFound ("Error 40"));
}
