#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Platform
{
/** An IPv4 address in host byte order: the first part of the dotted text is the top byte. */
struct IPv4Address
{
    std::uint32_t value = 0;

    static constexpr IPv4Address Any() { return { 0 }; }
    static constexpr IPv4Address FromParts (std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
    {
        return { (std::uint32_t (a) << 24) | (std::uint32_t (b) << 16) | (std::uint32_t (c) << 8) | std::uint32_t (d) };
    }

    bool operator== (const IPv4Address& other) const { return value == other.value; }
    bool operator!= (const IPv4Address& other) const { return value != other.value; }
};

/** An IPv4 address with a port. */
struct IPv4Endpoint
{
    IPv4Address address;
    std::uint16_t port = 0;
};

/** Reads dotted decimal text strictly: exactly four decimal parts of 0 to 255 without leading
    zeros, and nothing before, between or after them (no blanks, no line breaks, no zero bytes).
    Device addresses reach requests and log lines, so anything else is refused with an empty
    optional rather than guessed at. Any thread. */
std::optional<IPv4Address> ParseIPv4 (const std::string& text);

/** Writes the address as dotted decimal text ("192.168.1.20"). Any thread. */
std::string FormatIPv4 (IPv4Address address);
} // namespace Platform
