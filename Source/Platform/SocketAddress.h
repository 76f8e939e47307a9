#pragma once

#include "IPv4Address.h"

#include <netinet/in.h>

namespace Platform
{
/** Conversions between our endpoints and the POSIX address record; used only inside the
    socket classes of this folder. */
sockaddr_in ToSocketAddress (IPv4Endpoint endpoint);
IPv4Endpoint FromSocketAddress (const sockaddr_in& address);
} // namespace Platform
