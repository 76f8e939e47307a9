#include "Platform/IPv4Address.h"

#include <gtest/gtest.h>

using Platform::FormatIPv4;
using Platform::IPv4Address;
using Platform::ParseIPv4;

TEST (IPv4Address, ReadsDottedAddressesAndWritesThemBack)
{
    const struct
    {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        { "127.0.0.2", 0x7f000002u },
        { "192.168.1.20", 0xc0a80114u },
        { "0.0.0.0", 0u },
        { "255.255.255.255", 0xffffffffu },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parsed = ParseIPv4 (c.text);
        ASSERT_TRUE (parsed.has_value());
        EXPECT_EQ (parsed->value, c.value);
        EXPECT_EQ (FormatIPv4 (*parsed), c.text);
    }
}

TEST (IPv4Address, RefusesEverythingThatIsNotExactlyAnAddress)
{
    const std::string cases[] = {
        "",
        "1.2.3",
        "1.2.3.4.5",
        "256.1.1.1",
        "1.2.3.-4",
        "1..2.3",
        " 1.2.3.4",
        "1.2.3.4 ",
        "1.2.3.4\r\nX: y",       // a header smuggled in behind an address
        { "1.2.3.4\0junk", 12 }, // a zero byte hiding the rest from C functions
        "01.2.3.4",              // leading zero: octal for some readers
        "0x7f.0.0.1",
        "2130706433", // one number: an address for inet_addr, not for us
        "localhost",
        "::1",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        EXPECT_FALSE (ParseIPv4 (text).has_value());
    }
}
