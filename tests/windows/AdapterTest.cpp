// The system's interface list through IP Helper, on the network scripts/windows-tests makes.
#include "Platform/NetworkInterfaces.h"
#include "TestNetwork.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST (WindowsAdapters, ListsTheAdapterThatIsUpWithMaskAndBroadcastButNotLoopback)
{
    const auto list = GetSystemInterfaces();

    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (FormatIPv4 (list[0].address), TestNetwork::adapterAddress);
    EXPECT_EQ (FormatIPv4 (list[0].netmask), TestNetwork::adapterMask);
    EXPECT_TRUE (list[0].broadcastFlag);
    EXPECT_EQ (FormatIPv4 (DirectedBroadcast (list[0])), TestNetwork::adapterBroadcast);
    EXPECT_EQ (GetAdapterInterfaces().size(), 1u);
}
