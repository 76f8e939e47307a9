#pragma once

#include "Platform/NetworkInterfaces.h"

/** Loopback offered as a network adapter with the broadcast address 127.255.255.255, so a
    discovery reaches the simulated devices on 127.0.0.2, 127.0.0.3, ... */
inline Platform::ScopedInterfaceProvider LoopbackAsAdapter()
{
    return Platform::ScopedInterfaceProvider ([] {
        return std::vector<Platform::NetworkInterface> {
            { "lo", Platform::IPv4Address::FromParts (127, 0, 0, 1), Platform::IPv4Address::FromParts (255, 0, 0, 0), true }
        };
    });
}
