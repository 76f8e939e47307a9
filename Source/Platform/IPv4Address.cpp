#include "IPv4Address.h"

namespace Platform
{
namespace
{
/** Reads one part of 0 to 255 at position (moved past it): decimal digits only, no leading
    zero. Empty when the text holds no such part there. */
std::optional<std::uint32_t> ReadPart (const std::string& text, std::size_t& position)
{
    const auto start = position;
    std::uint32_t value = 0;

    while (position < text.size() && text[position] >= '0' && text[position] <= '9' && position - start < 3)
        value = value * 10 + std::uint32_t (text[position++] - '0');

    const auto digits = position - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
        return std::nullopt;

    return value;
}
} // namespace

// Our own reader rather than the system's, so every platform takes exactly the same texts (the
// system readers differ on leading zeros, short forms and trailing text).
std::optional<IPv4Address> ParseIPv4 (const std::string& text)
{
    std::uint32_t value = 0;
    std::size_t position = 0;

    for (int part = 0; part < 4; ++part)
    {
        if (part > 0 && (position >= text.size() || text[position++] != '.'))
            return std::nullopt;

        const auto read = ReadPart (text, position);
        if (! read)
            return std::nullopt;

        value = (value << 8) | *read;
    }

    if (position != text.size())
        return std::nullopt;

    return IPv4Address { value };
}

std::string FormatIPv4 (IPv4Address address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        if (! text.empty())
            text += '.';
        text += std::to_string ((address.value >> shift) & 0xffu);
    }
    return text;
}
} // namespace Platform
