/*
 * Tests device discovery by broadcast. It covers reading a device's reply into a name and an
 * accepted flag, and collecting answering simulated devices while skipping a repeated name,
 * another product and oversized datagrams. It also checks that results are copied into the shared
 * GlobalData, that two discoveries at once both finish, and that nothing is sent once the instance
 * is told to end. Most tests use simulated devices on 127.0.0.x; the last builds a real veth pair
 * and needs its own network namespace.
 */
#include "Network/Broadcast.h"

#include "Core/GlobalData.h"
#include "DeviceTestSupport.h"
#include "Platform/DatagramSocket.h"
#include "Platform/IPv4Address.h"
#include "Platform/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

namespace
{
// A Broadcast with its own GlobalData, so a test can check both the Broadcast's list and the
// counts and addresses it copies into that data.
struct Discovery
{
    std::shared_ptr<GlobalData> data = std::make_shared<GlobalData> (std::make_shared<KlangwolkendeckeProfile>());
    Broadcast broadcast { "KWD", data };
};

// True only when std::system returns zero, which on POSIX means the shell exited with status 0;
// the command's output is discarded.
bool RunCommand (const std::string& command)
{
    return std::system ((command + " >/dev/null 2>&1").c_str()) == 0;
}
} // namespace

TEST (Broadcast, ReadsTheNameAndTheTypeCodeOfAReply)
{
    // Each reply is read by a Broadcast built with the given type code. With an empty type code,
    // "no colon" is accepted; with "KWD", "no colon KWD" is refused.
    const struct
    {
        const char* reply;
        const char* typeCode;
        const char* name;
        bool accepted;
    } cases[] = {
        { "{SNR: \"KWD0012345\"}", "KWD", "KWD0012345", true },
        { "{SNR: \"A1\", type: \"KWD\"}", "KWD", "A1", true },
        { "KWD{SNR: \"A1\", type: \"NBK\"}", "KWD", "A1", false }, // the type code only before the name
        { "no colon KWD", "KWD", "", false },
        { "no colon", "", "", true },
        { "{SNR: unquoted KWD", "KWD", ": unquoted KWD", true }, // the colon stays when no quote follows
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        // A fresh Broadcast per case, because the type code changes from case to case.
        Broadcast broadcast (c.typeCode, std::make_shared<GlobalData> (std::make_shared<KlangwolkendeckeProfile>()));
        const auto reply = broadcast.ReadReply (c.reply);
        EXPECT_EQ (reply.accepted, c.accepted);
        // A refused reply's name is not compared.
        if (c.accepted)
        {
            EXPECT_EQ (reply.name, c.name);
        }
    }
}

TEST (Broadcast, ReadsANameThatIsNotUtf8ByteByByte)
{
    // Read as UTF-8, the lone byte 0xa2 would come out as a double quote.
    Broadcast broadcast ("KWD", std::make_shared<GlobalData> (std::make_shared<KlangwolkendeckeProfile>()));
    const auto reply = broadcast.ReadReply ("{SNR: \"A\xa2\", type: \"KWD\"}");
    EXPECT_TRUE (reply.accepted);
    // The expected name holds the lone byte as the character of the same value, not as a double
    // quote.
    EXPECT_EQ (reply.name, juce::String (juce::CharPointer_UTF8 ("A\xc2\xa2")));

    // Overlong UTF-8 passes JUCE's own check, yet copies of such a text overrun.
    const auto overlong = broadcast.ReadReply ("{SNR: \"\xe0\x8b\xa0\x8b\", type: \"KWD\"}");
    // Only the characters after the first are compared.
    EXPECT_EQ (overlong.name.substring (1), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9\xc2\xa0\xe2\x80\xb9")));
}

TEST (Broadcast, KeepsEachDeviceOfThisProductOnce)
{
    // The returned object is held until the test ends.
    const auto provider = LoopbackAsAdapter();
    DeviceSim::DeviceFaults otherProduct, oversized;
    otherProduct.otherProduct = true;
    oversized.oversizedDatagrams = true;

    // Five devices answer, but only the first two count: the third repeats the first's name at
    // another address, the fourth has the other-product fault, and the fifth sends oversized
    // datagrams.
    const auto first = StartDevice ("127.0.0.2", "KWD0000001");
    const auto second = StartDevice ("127.0.0.3", "KWD0000002");
    const auto sameName = StartDevice ("127.0.0.4", "KWD0000001");
    const auto other = StartDevice ("127.0.0.5", "KWD0000003", otherProduct);
    const auto tooLong = StartDevice ("127.0.0.6", "KWD0000004", oversized);

    Discovery discovery;
    // The flag is expected to be cleared again by the time the call returns.
    EXPECT_EQ (discovery.broadcast.BroadcastToAllInterfaces(), 1);
    EXPECT_FALSE (discovery.data->broadcastRunning);

    ASSERT_EQ (discovery.broadcast.GetCount(), 2);
    EXPECT_EQ (discovery.data->broadcastCount, 2);
    std::set<juce::String> names;
    // Indices start at 1, and the data's address list holds the same entries at the same indices.
    for (int i = 1; i <= 2; ++i)
    {
        names.insert (discovery.broadcast.GetName (i));
        EXPECT_EQ (discovery.data->broadcastIps.Get (i), discovery.broadcast.GetIp (i));
    }
    EXPECT_EQ (names, (std::set<juce::String> { "KWD0000001", "KWD0000002" }));
    EXPECT_EQ (discovery.broadcast.GetLastIp(), discovery.broadcast.GetIp (2));
    // An index past the count gives an empty address.
    EXPECT_EQ (discovery.broadcast.GetIp (3), "");
}

TEST (Broadcast, FindsNothingWhenNoDeviceAnswers)
{
    const auto provider = LoopbackAsAdapter();
    Discovery discovery;
    // The count is preset to 7, so the test can show that an empty discovery leaves the data's
    // count as it was rather than writing 0.
    discovery.data->broadcastCount = 7;
    discovery.broadcast.BroadcastToAllInterfaces();
    EXPECT_EQ (discovery.broadcast.GetCount(), 0);
    EXPECT_EQ (discovery.data->broadcastCount, 7);
}

TEST (Broadcast, RunsOneDiscoveryAtATime)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");

    // Two Broadcasts run at once on two threads; each must still end with the one device, so
    // neither run takes the other's reply.
    Discovery a, b;
    std::thread other ([&] { a.broadcast.BroadcastToAllInterfaces(); });
    b.broadcast.BroadcastToAllInterfaces();
    other.join();
    EXPECT_EQ (a.broadcast.GetCount(), 1);
    EXPECT_EQ (b.broadcast.GetCount(), 1);
}

TEST (Broadcast, SendsNothingOnceItsInstanceWasToldToEnd)
{
    const auto provider = LoopbackAsAdapter();
    const auto device = StartDevice ("127.0.0.2", "KWD0000001");
    Discovery discovery;
    discovery.broadcast.BroadcastToAllInterfaces();
    ASSERT_EQ (discovery.broadcast.GetCount(), 1);

    discovery.data->SetPleaseExit();
    // The device's request count stays at 1, the one from the first run, and the Broadcast's list
    // is emptied.
    EXPECT_EQ (discovery.broadcast.BroadcastToAllInterfaces(), Broadcast::instanceEnding);
    EXPECT_EQ (device->GetDiscoveryRequestCount(), 1);
    EXPECT_EQ (discovery.broadcast.GetCount(), 0);
    EXPECT_FALSE (discovery.data->broadcastRunning);
    // Only the log after the last "Please quit right now!" line is searched, so entries from the
    // first run do not count.
    EXPECT_FALSE (LogText (sharedLogFolder).fromLastOccurrenceOf ("Please quit right now!", false, false).contains ("Broadcast"));
}

TEST (Broadcast, ReachesADeviceThroughARealDirectedBroadcast)
{
    // A veth pair inside this test's own network namespace: 10.77.0.1/24 here, the device at 10.77.0.2.
    ASSERT_TRUE (Platform::GetSystemInterfaces().empty()) << "interfaces are changed only inside a private network namespace";
    // The custom deleter removes the link on every way out of the test, including a failed ASSERT;
    // deleting one end of a veth pair removes its peer too.
    const std::unique_ptr<const char, void (*) (const char*)> pair ("kwdbc0", [] (const char* name) {
        RunCommand (std::string ("ip link del ") + name);
    });
    ASSERT_TRUE (RunCommand ("ip link add kwdbc0 type veth peer name kwdbc1"));
    // "broadcast +" makes ip derive the broadcast address from the /24 prefix, here 10.77.0.255.
    ASSERT_TRUE (RunCommand ("ip addr add 10.77.0.1/24 broadcast + dev kwdbc0 && ip link set kwdbc0 up"));
    ASSERT_TRUE (RunCommand ("ip addr add 10.77.0.2/24 broadcast + dev kwdbc1 && ip link set kwdbc1 up"));

    DeviceSim::DeviceConfig config;
    config.address = "10.77.0.2";
    config.broadcastAddress = "10.77.0.255";
    // The device listens beyond loopback and sends no reports, so only the discovery exchange
    // crosses the pair.
    config.loopbackOnly = false;
    config.sendReports = false;
    SimulatedDevice device (config);
    ASSERT_TRUE (device.Start()) << device.GetError();

    Discovery discovery;
    discovery.broadcast.BroadcastToAllInterfaces();
    ASSERT_EQ (discovery.broadcast.GetCount(), 1);
    EXPECT_EQ (discovery.broadcast.GetIp (1), "10.77.0.2");
    EXPECT_EQ (discovery.broadcast.GetName (1), "KWD0012345");
}
