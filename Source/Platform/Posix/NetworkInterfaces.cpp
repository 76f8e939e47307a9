/*
 * Lists the system's IPv4 interfaces through getifaddrs. It keeps entries that are up, not
 * loopback, and carry both an address and a mask, and converts them to host byte order.
 */
#include "../NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace Platform
{
namespace
{
IPv4Address AddressOf (const sockaddr* address)
{
    // Called only for AF_INET entries, whose netmask has the same form, so the cast holds; ntohl
    // puts the first dotted part in the top byte.
    return IPv4Address { ntohl (reinterpret_cast<const sockaddr_in*> (address)->sin_addr.s_addr) };
}

bool HasAdapter (const ifaddrs& entry)
{
    return entry.ifa_addr != nullptr && entry.ifa_netmask != nullptr
           && entry.ifa_addr->sa_family == AF_INET
           && (entry.ifa_flags & IFF_UP) != 0
           && (entry.ifa_flags & IFF_LOOPBACK) == 0;
}
} // namespace

std::vector<NetworkInterface> GetSystemInterfaces()
{
    ifaddrs* first = nullptr;
    if (::getifaddrs (&first) != 0)
        return {};

    // The list is freed on every return path, after the names have been copied into std::string.
    const std::unique_ptr<ifaddrs, decltype (&::freeifaddrs)> list (first, &::freeifaddrs);
    std::vector<NetworkInterface> result;

    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next)
        if (HasAdapter (*entry))
            result.push_back ({ entry->ifa_name != nullptr ? entry->ifa_name : "",
                                AddressOf (entry->ifa_addr),
                                AddressOf (entry->ifa_netmask),
                                (entry->ifa_flags & IFF_BROADCAST) != 0 });

    return result;
}
} // namespace Platform
