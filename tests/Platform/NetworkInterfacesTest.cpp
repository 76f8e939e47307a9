/*
 * Checks DirectedBroadcast, which works from an interface's address, netmask and broadcast flag,
 * then ScopedInterfaceProvider, which replaces the adapter list while it is in scope, then
 * GetSystemInterfaces against the real system. The system tests assert that only loopback exists
 * before they add a veth pair with the ip command, so they run only in a namespace of their own.
 */
#include "Platform/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <net/if.h>

using namespace Platform;

namespace
{
IPv4Address Address (const char* text)
{
    // Dereferences without a check, so only well-formed addresses may be passed.
    return *ParseIPv4 (text);
}

// Interface changes are only ever made in a private network namespace, where loopback is the
// only interface there is to begin with.
bool OnlyLoopbackExists()
{
    auto* names = if_nameindex();
    if (names == nullptr)
        return false;

    bool onlyLoopback = true;
    // The array from if_nameindex ends at an entry whose index is 0. A single name other than lo
    // makes the result false.
    for (auto* entry = names; entry->if_index != 0; ++entry)
        onlyLoopback = onlyLoopback && std::string (entry->if_name) == "lo";

    if_freenameindex (names);
    return onlyLoopback;
}

bool RunCommand (const std::string& command)
{
    // stderr joins stdout, and only a zero exit status counts as success.
    return std::system ((command + " 2>&1").c_str()) == 0;
}
} // namespace

TEST (DirectedBroadcast, SetsEveryHostBitOnlyWithTheBroadcastFlag)
{
    const struct
    {
        const char* address;
        const char* netmask;
        bool broadcastFlag;
        const char* expected;
    } cases[] = {
        { "192.168.1.20", "255.255.255.0", true, "192.168.1.255" },
        { "192.168.1.20", "255.255.255.0", false, "192.168.1.0" },
        { "10.1.2.3", "255.0.0.0", true, "10.255.255.255" },
        { "172.16.5.9", "255.255.240.0", true, "172.16.15.255" },
        { "192.168.1.20", "255.255.255.255", true, "192.168.1.20" }, // host route
        { "127.0.0.1", "255.0.0.0", true, "127.255.255.255" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.address) + "/" + c.netmask + (c.broadcastFlag ? " broadcast" : ""));
        const NetworkInterface networkInterface { "eth0", Address (c.address), Address (c.netmask), c.broadcastFlag };
        EXPECT_EQ (FormatIPv4 (DirectedBroadcast (networkInterface)), c.expected);
    }
}

TEST (NetworkInterfaces, ProviderReplacesTheSystemListUntilItsScopeEnds)
{
    const auto systemList = GetSystemInterfaces();
    {
        const ScopedInterfaceProvider loopbackOnly ([] {
            return std::vector<NetworkInterface> { { "lo", Address ("127.0.0.1"), Address ("255.0.0.0"), true } };
        });

        // While the provider lives, GetAdapterInterfaces returns its list. After the block it
        // again matches the system list in size.
        const auto replaced = GetAdapterInterfaces();
        ASSERT_EQ (replaced.size(), 1u);
        EXPECT_EQ (FormatIPv4 (DirectedBroadcast (replaced[0])), "127.255.255.255");
    }

    EXPECT_EQ (GetAdapterInterfaces().size(), systemList.size());
}

TEST (NetworkInterfaces, LoopbackHasNoAdapter)
{
    // The private namespace has loopback (up, 127.0.0.1) and nothing else
    ASSERT_TRUE (OnlyLoopbackExists());
    // Loopback is not listed as an adapter, so the list is empty.
    EXPECT_TRUE (GetSystemInterfaces().empty());
}

TEST (NetworkInterfaces, ListsARealAdapterThatIsUpWithMaskAndBroadcast)
{
    ASSERT_TRUE (OnlyLoopbackExists()) << "interfaces are changed only inside a private network namespace";

    // Removing one end removes the pair, whatever assertion ends the test
    const std::unique_ptr<const char, void (*) (const char*)> pair ("kwdtest0", [] (const char* name) {
        RunCommand (std::string ("ip link del ") + name);
    });
    // The pair is created after its deleter holder exists, so any failing ASSERT below still
    // removes it.
    ASSERT_TRUE (RunCommand ("ip link add kwdtest0 type veth peer name kwdtest1"));
    ASSERT_TRUE (RunCommand ("ip addr add 10.200.0.1/24 broadcast + dev kwdtest0 && ip link set kwdtest0 up"));
    ASSERT_TRUE (RunCommand ("ip addr add 10.200.1.1/24 dev kwdtest1")); // stays down

    const auto list = GetSystemInterfaces();
    // Only the interface that is up is listed.
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, "kwdtest0");
    EXPECT_EQ (FormatIPv4 (list[0].address), "10.200.0.1");
    EXPECT_EQ (FormatIPv4 (list[0].netmask), "255.255.255.0");
    EXPECT_TRUE (list[0].broadcastFlag);
    EXPECT_EQ (FormatIPv4 (DirectedBroadcast (list[0])), "10.200.0.255");
}
