/*
 * Runs UpdateOrRepair's firmware check against a SimulatedDevice at 127.0.0.2. Each case sets the
 * firmware version the device reports and the DeviceFaults in its answer. The tests compare the
 * code the check returns with the UpdateDevice constants and look for the log line a failed
 * request leaves. A third test calls UpdateDevice::ReadResult directly on answer text to show
 * where reading the version stops.
 */
#include "Network/UpdateDevice.h"

#include "DeviceTestSupport.h"
#include "Network/UpdateOrRepair.h"

namespace
{
// Cuts the device's answer to the given number of bytes and leaves every other fault at its
// default.
DeviceSim::DeviceFaults WithAnswerLength (int bytes)
{
    DeviceSim::DeviceFaults faults;
    faults.answerLengthBytes = bytes;
    return faults;
}

DeviceSim::DeviceFaults NotFound()
{
    DeviceSim::DeviceFaults faults;
    faults.notFound = true;
    return faults;
}

/** One check as the editor runs it, against a device at 127.0.0.2. */
int CheckFirmware (const InstanceParts& parts)
{
    parts.data->isMaster = true;
    parts.tcpip->SetIp ("127.0.0.2");
    return UpdateOrRepair (parts.tcpip, parts.data, parts.profile).checkNebelhornFirmware();
}
} // namespace

TEST (UpdateDevice, TellsFromTheDevicesAnswerWhetherItsFirmwareNeedsAnUpdate)
{
    // A version counts as up to date from 1.5.000 on. 1.10.00 still needs an update, so versions
    // are not compared field by field. A 3-byte answer and a 404 give noAnswer, while a 150-byte
    // answer that holds no version gives upToDate.
    const struct
    {
        const char* name;
        const char* version;
        DeviceSim::DeviceFaults faults;
        int result;
    } cases[] = {
        { "one below the minimum", "1.4.999", {}, UpdateDevice::updateNeeded },
        { "the minimum", "1.5.000", {}, UpdateDevice::upToDate },
        { "above", "2.0.001", {}, UpdateDevice::upToDate },
        { "two digits between the points read as 110", "1.10.00", {}, UpdateDevice::updateNeeded },
        { "no digit first reads as 0", "x.5.000", {}, UpdateDevice::updateNeeded },
        { "3 bytes", "1.5.000", WithAnswerLength (3), UpdateDevice::noAnswer },
        { "150 bytes without a version", "1.4.999", WithAnswerLength (150), UpdateDevice::upToDate },
        { "Error 404", "1.4.999", NotFound(), UpdateDevice::noAnswer },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DeviceSim::DeviceConfig config;
        config.identity.firmwareVersion = c.version;
        config.faults = c.faults;
        config.sendReports = false;
        SimulatedDevice device (config);
        // ASSERT ends the test if the device cannot start, so no check runs against nothing.
        ASSERT_TRUE (device.Start()) << device.GetError();

        // Each check gets fresh InstanceParts, so nothing is left over from the previous row.
        EXPECT_EQ (CheckFirmware (InstanceParts()), c.result);
    }
}

TEST (UpdateDevice, ReportsAFailedRequestAsNoAnswerAndLogsItWithTheProbe)
{
    const struct
    {
        const char* name;
        DeviceSim::DeviceFaults faults;
        const char* logged;
    } cases[] = {
        { "refusing", [] { DeviceSim::DeviceFaults f; f.refusing = true; return f; }(), "101:::Error in CheckDeviceSequenz, result < 0 0:::UpdateDevice:::" },
        { "Error 404", NotFound(), "101:::Error in CheckDeviceSequenz, find 404 1:::UpdateDevice:::" },
        { "3 bytes", WithAnswerLength (3), "101:::Error in CheckDeviceSequenz, length is 3 returned = HTT 1:::UpdateDevice:::" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto device = StartDevice ("127.0.0.2", "KWD0012345", c.faults);
        EXPECT_EQ (CheckFirmware (InstanceParts()), UpdateDevice::noAnswer);
        EXPECT_TRUE (LogText ("Klangwolkendecke").contains (c.logged)) << LogText ("Klangwolkendecke");
    }
}

TEST (UpdateDevice, ReadsNoVersionBeyondTheEndOfTheAnswer)
{
    // The firmware field at the very end of an answer of 200 bytes or more.
    const auto padding = std::string (200, ' ');
    // An unreadable or incomplete version falls back to upToDate, as the 150-byte case does, while
    // 1.4.9 reads as 149 and is below the minimum.
    const struct
    {
        std::string answer;
        int result;
    } cases[] = {
        { padding + "FWVer: \"1.4", UpdateDevice::upToDate },       // no room for the last digits: no version
        { padding + "FWVer: \"", UpdateDevice::upToDate },          // no version text at all
        { padding + "FWVer: \"1.4.9", UpdateDevice::updateNeeded }, // 149
        { padding + "FWVer: \"1.5.000\"", UpdateDevice::upToDate },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer.substr (200));
        EXPECT_EQ (UpdateDevice::ReadResult (c.answer), c.result);
    }
}
