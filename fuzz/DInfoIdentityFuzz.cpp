// The judgement of a "/dinfo" answer in the device search and the device query: any
// answer, and any serial the search may be looking for (the input's first bytes).
#include "FuzzSupport.h"

#include "Network/DeviceAnswer.h"
#include "Network/DeviceQuery.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const KlangwolkendeckeProfile profile;
    if (size == 0)
        return 0;

    // The first byte tells how many of the next bytes (at most 10) are the serial searched for.
    const auto serialBytes = std::min<size_t> (data[0] % 11, size - 1);
    const auto serial = Fuzz::Text (data + 1, serialBytes);
    const auto answer = Fuzz::Text (data + 1 + serialBytes, size - 1 - serialBytes);

    const auto identity = DeviceAnswer::Identify (answer, profile.typeCode, serial);
    const bool thisProduct = answer.find (profile.typeCode) != std::string::npos;
    Fuzz::Require ((identity == DeviceAnswer::Identity::notThisProduct) == ! thisProduct, "only the type code makes a device of this product");
    if (identity == DeviceAnswer::Identity::searched)
        Fuzz::Require (answer.find (serial) != std::string::npos, "the device searched for names its serial");

    const auto read = DeviceQuery::SerialFromAnswer (answer);
    if (read != "Error")
    {
        Fuzz::Require (DeviceAnswer::IsUsableDInfo (answer), "a serial comes from a usable answer only");
        Fuzz::Require (read.size() <= 10 && answer.find (read) != std::string::npos, "a serial is a piece of the answer");
    }
    if (! DeviceAnswer::IsUsableDInfo (answer))
        Fuzz::Require (read == "Error", "an error page or a short answer gives no serial");
    return 0;
}
