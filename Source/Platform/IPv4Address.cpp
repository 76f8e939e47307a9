#include "IPv4Address.h"

#include <arpa/inet.h>

namespace Platform
{
std::optional<IPv4Address> ParseIPv4 (const std::string& text)
{
    // inet_pton stops at a zero byte, so a text with one inside would pass on its first part alone
    if (text.find ('\0') != std::string::npos)
        return std::nullopt;

    in_addr parsed {};
    if (inet_pton (AF_INET, text.c_str(), &parsed) != 1)
        return std::nullopt;

    return IPv4Address { ntohl (parsed.s_addr) };
}

std::string FormatIPv4 (IPv4Address address)
{
    in_addr raw {};
    raw.s_addr = htonl (address.value);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop (AF_INET, &raw, text, sizeof (text));
    return text;
}
} // namespace Platform
