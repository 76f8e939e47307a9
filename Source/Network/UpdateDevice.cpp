/*
 * Runs the device firmware check: checkNebelhornFirmware requests "/dinfo" byte-wise through the
 * shared client, ReadResult judges the answer by its size and version, and on a noAnswer outcome a
 * reachability probe runs so the log shows whether the device still accepted connections.
 */
#include "UpdateDevice.h"

#include "Core/Conversions.h"
#include "Core/ProductProfile.h"
#include "Core/WriteLog.h"
#include "Network/DeviceAnswer.h"
#include "Network/TCPIP.h"

#include <cstdlib>

namespace
{
constexpr std::size_t shortestAnswerBytes = 5;
} // namespace

UpdateDevice::UpdateDevice (std::shared_ptr<TCPIP> tcpipToUse, std::shared_ptr<const ProductProfile> profileToUse)
    : profile (std::move (profileToUse)),
      tcpip (std::move (tcpipToUse))
{
}

std::optional<int> UpdateDevice::VersionNumber (const std::string& versionText)
{
    // Digit, point, digit, point, three digits: the points are left out.
    if (versionText.size() < 5)
        return std::nullopt;

    // "1.5.000" gives "15000", which is not below minimumFirmwareNumber, so the result is
    // upToDate.
    const auto digits = versionText.substr (0, 1) + versionText.substr (2, 1) + versionText.substr (4, 3);
    return std::atoi (digits.c_str());
}

int UpdateDevice::ReadResult (const std::string& answer)
{
    // A not-found page is judged before length; an answer that arrives but cannot be read counts
    // as upToDate, so only a not-found or tiny answer reports noAnswer.
    if (DeviceAnswer::IsNotFound (answer) || answer.size() < shortestAnswerBytes)
        return noAnswer;
    if (answer.size() < DeviceAnswer::minimumDInfoBytes)
        return upToDate;

    const auto versionText = DeviceAnswer::ReadFirmwareVersion (answer);
    const auto number = versionText ? VersionNumber (*versionText) : std::nullopt;
    if (! number)
        return upToDate;
    return *number < minimumFirmwareNumber ? updateNeeded : upToDate;
}

int UpdateDevice::checkNebelhornFirmware()
{
    if (tcpip->GetSite ("/dinfo", false) != TCPIP::success)
    {
        const auto reachable = tcpip->CheckReachable();
        Log ("Error in CheckDeviceSequenz, result < 0 " + juce::String (reachable));
        return noAnswer;
    }

    // GetResponse returns this thread's own answer, so other users of the shared client cannot
    // swap it in between.
    const auto answer = tcpip->GetResponse();
    const auto result = ReadResult (answer);
    if (result != noAnswer)
        return result;

    // Reached only for noAnswer; the probe result goes into each log line so a silent device can
    // be told apart from a bad page.
    const auto reachable = tcpip->CheckReachable();
    if (DeviceAnswer::IsNotFound (answer))
        Log ("Error in CheckDeviceSequenz, find 404 " + juce::String (reachable));
    if (answer.size() < DeviceAnswer::minimumDInfoBytes)
        Log ("Error in CheckDeviceSequenz, length is " + juce::String ((int) answer.size()) + " returned = "
             + TextFromBytes (answer) + " " + juce::String (reachable));
    return result;
}

void UpdateDevice::Log (const juce::String& message)
{
    WriteLog (101, message, "UpdateDevice", __LINE__, profile->productName);
}
