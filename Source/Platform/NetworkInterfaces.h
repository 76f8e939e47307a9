#pragma once

#include "IPv4Address.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform
{
/** One IPv4 address of a network adapter. */
struct NetworkInterface
{
    std::string name;           // the system's interface name ("eth0")
    IPv4Address address;        // the interface's own address
    IPv4Address netmask;        // its network mask
    bool broadcastFlag = false; // the interface supports broadcast
};

/** Supplies the interface list; replaceable so tests can offer loopback as a broadcast interface. */
using InterfaceProvider = std::function<std::vector<NetworkInterface>()>;

/** The system's IPv4 interfaces that have an adapter: every IPv4 address of an interface that is
    up and is not the loopback interface (loopback has no adapter). One entry per address, in the
    system's order. Empty when the system cannot list them. Any thread. */
std::vector<NetworkInterface> GetSystemInterfaces();

/** The interfaces that discovery uses: those of the provider set by SetInterfaceProvider, or the
    system's (GetSystemInterfaces) when none is set. Any thread. */
std::vector<NetworkInterface> GetAdapterInterfaces();

/** Replaces the source of GetAdapterInterfaces (an empty function restores the system's). Meant
    for tests; any thread. */
void SetInterfaceProvider (InterfaceProvider provider);

/** The directed broadcast address of an interface: all host bits set, (address AND mask) OR
    (NOT mask), when it supports broadcast; otherwise the network address, address AND mask.
    Only computes; sends nothing. */
IPv4Address DirectedBroadcast (const NetworkInterface& networkInterface);

//==============================================================================
/** Sets an interface provider for the lifetime of the object and restores the system's one
    afterwards, so a failing test cannot leave its provider behind. */
class ScopedInterfaceProvider
{
public:
    explicit ScopedInterfaceProvider (InterfaceProvider provider) { SetInterfaceProvider (std::move (provider)); }
    ~ScopedInterfaceProvider() { SetInterfaceProvider ({}); }

    ScopedInterfaceProvider (const ScopedInterfaceProvider&) = delete;
    ScopedInterfaceProvider& operator= (const ScopedInterfaceProvider&) = delete;
};
} // namespace Platform
