/*
 * Exercises Platform::DatagramSocket over loopback addresses: binding, SendTo, and ReceiveFrom,
 * which reports an IoStatus, a byte count and the sender's endpoint. BoundSocket binds to port 0
 * by default, so the system picks a free port, which the tests read back through GetLocalEndpoint.
 * The tests cover the sender's address, truncation at the buffer size, the receive time limit, the
 * broadcast permission and sharing a port.
 */
#include "Platform/DatagramSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

using namespace Platform;

namespace
{
const auto localhost = IPv4Address::FromParts (127, 0, 0, 1);

/** True for the Windows build running under wine, whose sockets differ from Windows' in a few
    places that the tests name. */
bool RunsUnderWine()
{
#if defined(_WIN32)
    // ntdll exports wine_get_version only under wine, so finding that export tells the two apart.
    return ::GetProcAddress (::GetModuleHandleA ("ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

DatagramSocket BoundSocket (IPv4Address address, std::uint16_t port = 0, bool reuse = false)
{
    DatagramSocket socket;
    // A failed bind is only an EXPECT, so the socket is still returned and the test goes on.
    EXPECT_TRUE (socket.Bind ({ address, port }, reuse));
    return socket;
}
} // namespace

TEST (DatagramSocket, DeliversADatagramWithItsSender)
{
    if (RunsUnderWine())
        GTEST_SKIP() << "under wine a socket bound to a loopback address other than 127.0.0.1 sends from 127.0.0.1";

    auto receiver = BoundSocket (localhost);
    auto sender = BoundSocket (IPv4Address::FromParts (127, 0, 0, 3));

    // 17 is the length of the text, which is sent without its terminating zero.
    ASSERT_EQ (sender.SendTo (*receiver.GetLocalEndpoint(), "Ciao Mac ist hier", 17).status, IoStatus::ok);

    char buffer[512];
    const auto result = receiver.ReceiveFrom (buffer, sizeof (buffer), 2000);
    ASSERT_EQ (result.status, IoStatus::ok);
    EXPECT_EQ (std::string (buffer, result.sizeBytes), "Ciao Mac ist hier");
    EXPECT_EQ (FormatIPv4 (result.sender.address), "127.0.0.3");
    // The sender's port is the one the system chose when it was bound to port 0.
    EXPECT_EQ (result.sender.port, sender.GetLocalEndpoint()->port);
}

TEST (DatagramSocket, ReportsADatagramLargerThanTheBufferAsTruncated)
{
    auto receiver = BoundSocket (localhost);
    auto sender = BoundSocket (localhost);

    // With a 512-byte buffer, 512 fits exactly and 513 is the first size reported as truncated. A
    // zero-byte datagram is received with ok.
    const struct
    {
        std::size_t sizeBytes;
        IoStatus expected;
    } cases[] = {
        { 0, IoStatus::ok },
        { 512, IoStatus::ok },
        { 513, IoStatus::truncated },
        { 3000, IoStatus::truncated },
        { 5, IoStatus::ok }, // a short one after long ones: only its own bytes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sizeBytes);
        const std::vector<char> datagram (c.sizeBytes, 'r');
        ASSERT_EQ (sender.SendTo (*receiver.GetLocalEndpoint(), datagram.data(), datagram.size()).status, IoStatus::ok);

        char buffer[512];
        const auto result = receiver.ReceiveFrom (buffer, sizeof (buffer), 2000);
        EXPECT_EQ (result.status, c.expected);
        // The byte count is compared only for ok rows, because no count is promised for a
        // truncated datagram.
        if (c.expected == IoStatus::ok)
        {
            EXPECT_EQ (result.sizeBytes, c.sizeBytes);
        }
    }
}

TEST (DatagramSocket, ReceiveGivesUpAfterItsLimit)
{
    auto receiver = BoundSocket (localhost);
    char buffer[64];
    // Nothing is sent, so ReceiveFrom must return timedOut once its limit of 50 has passed instead
    // of waiting.
    EXPECT_EQ (receiver.ReceiveFrom (buffer, sizeof (buffer), 50).status, IoStatus::timedOut);
}

TEST (DatagramSocket, SendsToABroadcastAddressOnlyWhenAllowed)
{
    const auto loopbackBroadcast = IPv4Address::FromParts (127, 255, 255, 255);
    auto listener = BoundSocket (loopbackBroadcast);
    const IPv4Endpoint target { loopbackBroadcast, listener.GetLocalEndpoint()->port };

    auto sender = BoundSocket (IPv4Address::Any());
    EXPECT_EQ (sender.SendTo (target, "x", 1).status, IoStatus::failed);

    ASSERT_TRUE (sender.SetBroadcast (true));
    ASSERT_EQ (sender.SendTo (target, "Ciao Mac ist hier", 17).status, IoStatus::ok);

    char buffer[64];
    EXPECT_EQ (listener.ReceiveFrom (buffer, sizeof (buffer), 2000).sizeBytes, 17u);
}

TEST (DatagramSocket, SharesAPortOnlyWhenEverySocketAllowsIt)
{
    auto first = BoundSocket (IPv4Address::Any());
    DatagramSocket second;
    // Reuse on the second socket alone is not enough: the first was bound without it, so the port
    // stays its own.
    EXPECT_FALSE (second.Bind ({ IPv4Address::Any(), first.GetLocalEndpoint()->port }, true));

    auto reusing = BoundSocket (IPv4Address::Any(), 0, true);
    DatagramSocket alsoReusing;
    // Once both sockets ask for reuse, the second can bind the port the first already holds.
    EXPECT_TRUE (alsoReusing.Bind ({ IPv4Address::Any(), reusing.GetLocalEndpoint()->port }, true));
}
