/*
 * Picks the interface source for discovery under a mutex, and computes directed broadcast
 * addresses.
 */
#include "NetworkInterfaces.h"

#include <mutex>

namespace Platform
{
namespace
{
std::mutex providerLock;
InterfaceProvider currentProvider; // empty: the system's interfaces
} // namespace

std::vector<NetworkInterface> GetAdapterInterfaces()
{
    InterfaceProvider provider;
    {
        const std::lock_guard<std::mutex> lock (providerLock);
        // The provider is copied under the lock and called outside it, so it may itself call
        // SetInterfaceProvider without deadlocking.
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
