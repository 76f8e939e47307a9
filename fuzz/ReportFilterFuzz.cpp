// The filter in front of the report parser: any datagram from any sender on the report
// port. The input's first four bytes give the sender, the fifth how the receive ended,
// the rest is the datagram.
#include "FuzzSupport.h"

#include "Network/Broadcast.h"
#include "Platform/IPv4Address.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;

    const std::string deviceIp = "127.0.0.2";
    Platform::DatagramResult received;
    // An even first byte: the device itself; else any sender, the device included.
    const auto device = Platform::IPv4Address::FromParts (127, 0, 0, 2);
    received.sender.address = data[0] % 2 == 0 ? device : Platform::IPv4Address::FromParts (data[1], data[2], data[3], data[0]);
    const Platform::IoStatus endings[] = { Platform::IoStatus::ok, Platform::IoStatus::truncated, Platform::IoStatus::timedOut, Platform::IoStatus::failed };
    received.status = endings[data[4] % std::size (endings)];

    // Exactly the bytes received, so that a read beyond them is caught.
    const auto datagram = std::min (size - 5, Broadcast::maxReportBytes);
    std::vector<char> buffer (data + 5, data + 5 + datagram);
    received.sizeBytes = datagram;

    const auto text = Broadcast::ReportText (buffer.data(), received, deviceIp);
    if (! text)
        return 0;

    Fuzz::Require (Platform::FormatIPv4 (received.sender.address) == deviceIp, "a report comes from the device");
    Fuzz::Require (received.status == Platform::IoStatus::ok, "a report came whole");
    Fuzz::Require (! text->empty() && text->find ('\0') == std::string::npos, "a report is text up to its first zero byte");
    Fuzz::Require (std::string (buffer.data(), datagram).rfind (*text, 0) == 0, "a report is the start of the datagram");
    return 0;
}
