#include "Broadcast.h"

#include "Core/Conversions.h"
#include "Core/GlobalData.h"
#include "Core/WriteLog.h"
#include "Platform/DatagramSocket.h"
#include "Platform/IPv4Address.h"
#include "Platform/NetworkInterfaces.h"

#include <chrono>

namespace
{
const char payload[] = "Ciao Mac ist hier";
const char* const logFolder = sharedLogFolder;

// One discovery at a time in the whole process: they would share port 4028 and
// split each other's replies.
std::mutex discoveryLock;
} // namespace

Broadcast::Broadcast (std::string typeCodeToAccept, std::shared_ptr<GlobalData> globalDataToUse)
    : typeCode (std::move (typeCodeToAccept)),
      globalData (std::move (globalDataToUse))
{
}

int Broadcast::BroadcastToAllInterfaces()
{
    const std::lock_guard<std::mutex> oneAtATime (discoveryLock);

    {
        const std::lock_guard<std::mutex> lock (listLock);
        count = 0;
    }

    // Tested only now that it is this discovery's turn: the instance may have been told to
    // end while another one held it, and then sends nothing more.
    const bool begun = globalData->BeginUnlessExiting ([this] {
        WriteLog (1, "Start Broadcast To All Interfaces", "Broadcast", __LINE__, logFolder);
        globalData->broadcastRunning = true;
    });
    if (! begun)
        return instanceEnding;

    std::vector<std::uint32_t> broadcastAddresses;
    for (const auto& networkInterface : Platform::GetAdapterInterfaces())
        broadcastAddresses.push_back (Platform::DirectedBroadcast (networkInterface).value);
    Discover (broadcastAddresses);

    WriteLog (1, "Ended Broadcast To All Interfaces", "Broadcast", __LINE__, logFolder);
    globalData->broadcastRunning = false;
    return discoveryRun;
}

void Broadcast::BroadcastOnInterface (std::uint32_t broadcastAddress)
{
    Discover ({ broadcastAddress });
}

void Broadcast::Discover (const std::vector<std::uint32_t>& broadcastAddresses)
{
    if (broadcastAddresses.empty())
        return;

    Platform::DatagramSocket socket;
    if (! socket.IsValid() || ! socket.SetBroadcast (true)
        || ! socket.Bind ({ Platform::IPv4Address::Any(), (std::uint16_t) requestPort }, true))
        return;

    // The request goes out on every interface first; the replies of all of them come to
    // this one socket and are collected together until a whole window passes without
    // one, so several adapters take as long as one.
    for (const auto address : broadcastAddresses)
        socket.SendTo ({ { address }, (std::uint16_t) replyPort }, payload, sizeof (payload) - 1);

    char buffer[maxReplyBytes];
    for (;;)
    {
        const auto reply = socket.ReceiveFrom (buffer, sizeof (buffer), replyWindowMs);
        if (reply.status == Platform::IoStatus::truncated)
            continue; // longer than 512 bytes: no reply of a device, but no reason to stop listening
        if (reply.status != Platform::IoStatus::ok)
            return; // the window passed, or an error

        const auto read = ReadReply (std::string (buffer, reply.sizeBytes));
        if (read.accepted)
            Accept (read.name, Platform::FormatIPv4 (reply.sender.address));
    }
}

Broadcast::Reply Broadcast::ReadReply (const std::string& text) const
{
    const auto colon = text.find (':');
    auto rest = colon == std::string::npos ? std::string() : text.substr (colon);

    const auto quote = rest.find ('"');
    if (quote != std::string::npos)
        rest = rest.substr (quote + 1);

    const auto name = rest.substr (0, rest.find ('"'));
    return { TextFromBytes (name), rest.find (typeCode) != std::string::npos };
}

void Broadcast::Accept (const juce::String& name, const std::string& senderIp)
{
    const std::lock_guard<std::mutex> lock (listLock);

    // Duplicates are tested before anything is stored: a device answering on two
    // interfaces counts once, under the address of its first reply.
    for (int i = 1; i <= count; ++i)
        if (names[(size_t) i] == name)
            return;

    if (count >= maxDevices)
    {
        WriteLog (2, "Too many devices answered, dropped " + name + " at " + juce::String (senderIp), "Broadcast", __LINE__, logFolder);
        return;
    }

    ++count;
    if ((int) names.size() <= count)
    {
        names.resize ((size_t) count + 1);
        ips.resize ((size_t) count + 1);
    }
    names[(size_t) count] = name;
    ips[(size_t) count] = senderIp;
    lastIp = senderIp;
    globalData->broadcastCount = count;
    globalData->broadcastIps.Set (count, senderIp);
}

std::optional<std::string> Broadcast::ReportText (const char* buffer, const Platform::DatagramResult& received, const std::string& deviceIp)
{
    if (received.status != Platform::IoStatus::ok || received.sizeBytes == 0 || buffer[0] == 0)
        return std::nullopt;

    if (Platform::FormatIPv4 (received.sender.address) != deviceIp)
        return std::nullopt;

    const std::string text (buffer, received.sizeBytes);
    return text.substr (0, text.find ('\0'));
}

int Broadcast::GetCount() const
{
    const std::lock_guard<std::mutex> lock (listLock);
    return count;
}

std::string Broadcast::GetIp (int index) const
{
    const std::lock_guard<std::mutex> lock (listLock);
    return index > 0 && index <= count ? ips[(size_t) index] : std::string();
}

juce::String Broadcast::GetName (int index) const
{
    const std::lock_guard<std::mutex> lock (listLock);
    return index > 0 && index <= count ? names[(size_t) index] : juce::String();
}

std::string Broadcast::GetLastIp() const
{
    const std::lock_guard<std::mutex> lock (listLock);
    return lastIp;
}

void Broadcast::SetLastIp (const std::string& newIp)
{
    const std::lock_guard<std::mutex> lock (listLock);
    lastIp = newIp;
}
