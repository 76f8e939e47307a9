#pragma once

#include "IPv4Address.h"

#if defined(_WIN32)
#include "Windows/Winsock.h"
#else
#include <netinet/in.h>
#endif

namespace Platform
{
/** Conversions between our endpoints and the system's address record; used only inside the
    socket classes of this folder. */
sockaddr_in ToSocketAddress (IPv4Endpoint endpoint);
IPv4Endpoint FromSocketAddress (const sockaddr_in& address);
} // namespace Platform
