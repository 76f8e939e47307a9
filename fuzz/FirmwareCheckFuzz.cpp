// The firmware decision: any "/dinfo" answer the firmware check receives.
#include "FuzzSupport.h"

#include "Network/DeviceAnswer.h"
#include "Network/UpdateDevice.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto answer = Fuzz::Text (data, size);
    const auto result = UpdateDevice::ReadResult (answer);
    Fuzz::Require (result == UpdateDevice::updateNeeded || result == UpdateDevice::upToDate || result == UpdateDevice::noAnswer,
                   "the check gives one of its results");
    Fuzz::Require ((result == UpdateDevice::noAnswer) == (DeviceAnswer::IsNotFound (answer) || size < 5), "only an error page or a scrap is no answer");

    // The version number of any text, as the field's seven characters or less.
    const auto number = UpdateDevice::VersionNumber (answer.substr (0, 7));
    if (number)
        Fuzz::Require (*number <= 99999, "a version number has at most five digits");
    return 0;
}
