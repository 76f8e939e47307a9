/*
 * Converts between IPv4Endpoint and sockaddr_in. The address and port are swapped between host and
 * network byte order with htonl/htons and their inverses.
 */
#include "SocketAddress.h"

#if ! defined(_WIN32)
#include <arpa/inet.h>
#endif

namespace Platform
{
sockaddr_in ToSocketAddress (IPv4Endpoint endpoint)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (endpoint.port);
    address.sin_addr.s_addr = htonl (endpoint.address.value);
    return address;
}

IPv4Endpoint FromSocketAddress (const sockaddr_in& address)
{
    return { IPv4Address { ntohl (address.sin_addr.s_addr) }, ntohs (address.sin_port) };
}
} // namespace Platform
