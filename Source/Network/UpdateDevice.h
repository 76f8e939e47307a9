#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

class TCPIP;
struct ProductProfile;

/** The device firmware check: asks the connected device for its "/dinfo" answer, reads the
    firmware version from it and tells whether the firmware is older than the version this
    plug-in expects (1.5.000, the number 15000).
    One object per check; the check owns its share of the client and the profile, so it may
    outlive the editor that started it. Worker threads only: the check blocks for the request
    and, after a failed answer, for a reachability probe (each within TCPIP's time limits). */
class UpdateDevice
{
public:
    enum Result
    {
        updateNeeded = 1,
        upToDate = 0, // also: no version found
        noAnswer = -5
    };

    static constexpr int minimumFirmwareNumber = 15000;

    /** The number of a firmware version text: the characters at positions 0 and 2 and the
        (up to) three from position 4, put together and read as a decimal number from the
        start (0 when the first is no digit): "1.4.123" gives 14123, "1.10.00" gives 110.
        No number when the text is too short to hold position 4. Any thread. */
    static std::optional<int> VersionNumber (const std::string& versionText);

    /** Reads the result from a "/dinfo" answer that arrived: noAnswer for a "Error 404"
        page or fewer than 5 bytes, upToDate for fewer than 200 bytes, no firmware field or
        no readable version, else updateNeeded when the version number is below the minimum.
        Never reads past the end of the answer. Any thread. */
    static int ReadResult (const std::string& answer);

    /** Asks the device and returns one of the Results; failures are logged (code 101) with
        the result of a reachability probe. Worker thread. */
    int checkNebelhornFirmware();

protected:
    UpdateDevice (std::shared_ptr<TCPIP> tcpipToUse, std::shared_ptr<const ProductProfile> profileToUse);

private:
    void Log (const juce::String& message);

    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<TCPIP> tcpip;
};
