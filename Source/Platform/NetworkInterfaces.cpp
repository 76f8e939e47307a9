#include "NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>

namespace Platform
{
namespace
{
std::mutex providerLock;
InterfaceProvider currentProvider; // empty: the system's interfaces

IPv4Address AddressOf (const sockaddr* address)
{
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

std::vector<NetworkInterface> GetAdapterInterfaces()
{
    InterfaceProvider provider;
    {
        const std::lock_guard<std::mutex> lock (providerLock);
        provider = currentProvider;
    }

    return provider ? provider() : GetSystemInterfaces();
}

void SetInterfaceProvider (InterfaceProvider provider)
{
    const std::lock_guard<std::mutex> lock (providerLock);
    currentProvider = std::move (provider);
}

IPv4Address DirectedBroadcast (const NetworkInterface& networkInterface)
{
    const auto network = networkInterface.address.value & networkInterface.netmask.value;
    return IPv4Address { networkInterface.broadcastFlag ? (network | ~networkInterface.netmask.value) : network };
}
} // namespace Platform
