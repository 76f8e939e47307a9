// The "/info" and "/dinfo" answers: any bytes a device, or something that
// pretends to be one, sends back.
#include "FuzzSupport.h"

#include "Network/DeviceAnswer.h"

namespace
{
void RequireAtMost (const std::optional<std::string>& value, size_t length, const std::string& answer)
{
    if (value)
        Fuzz::Require (value->size() <= length && answer.find (*value) != std::string::npos, "a field is a piece of the answer");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto answer = Fuzz::Text (data, size);

    DeviceAnswer::IsNotFound (answer);
    DeviceAnswer::HasPortKey (answer);
    DeviceAnswer::ReadReportPort (answer);
    RequireAtMost (DeviceAnswer::ReadSerial (answer), 10, answer);
    RequireAtMost (DeviceAnswer::ReadDeviceName (answer), 30, answer);
    RequireAtMost (DeviceAnswer::ReadFirmwareVersion (answer), 7, answer);
    RequireAtMost (DeviceAnswer::ReadMac (answer), 17, answer);
    return 0;
}
