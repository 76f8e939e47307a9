#include "Platform/StreamSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <winsock2.h>
using RawSocket = SOCKET;
using socklen_t = int;
constexpr int SHUT_WR = SD_SEND;
inline void CloseRaw (RawSocket socket)
{
    ::closesocket (socket);
}
#else
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
using RawSocket = int;
inline void CloseRaw (RawSocket socket)
{
    ::close (socket);
}
#endif

using namespace Platform;

namespace
{
/** A listening TCP socket on a loopback address, made with the system's plain socket calls so
    the class under test is only ever the client side. */
class Listener
{
public:
    explicit Listener (int backlog = 8)
    {
        SocketHandle::StartLibrary();
        sockaddr_in address = LoopbackAddress (0);
        fd = ::socket (AF_INET, SOCK_STREAM, 0);
        ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::listen (fd, backlog);
        socklen_t length = sizeof (address);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
    }

    ~Listener()
    {
        for (auto open : others)
            CloseRaw (open);
        CloseRaw (fd);
    }

    IPv4Endpoint Endpoint() const { return { IPv4Address::FromParts (127, 0, 0, 1), port }; }

    RawSocket Accept()
    {
        const auto accepted = ::accept (fd, nullptr, nullptr);
        others.push_back (accepted);
        return accepted;
    }

    /** Fills the accept queue (listen backlog 0 holds one connection), so that the kernel drops
        every further connection attempt without an answer: a silent peer. */
    void FillBacklog()
    {
        sockaddr_in address = LoopbackAddress (port);
        const auto filler = ::socket (AF_INET, SOCK_STREAM, 0);
        ::connect (filler, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        others.push_back (filler);
    }

    static sockaddr_in LoopbackAddress (std::uint16_t port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons (port);
        return address;
    }

private:
    RawSocket fd {};
    std::uint16_t port = 0;
    std::vector<RawSocket> others;
};

std::string ReceiveText (StreamSocket& socket)
{
    char buffer[256] = {};
    const auto result = socket.Receive (buffer, sizeof (buffer), 2000);
    return result.status == IoStatus::ok ? std::string (buffer, result.sizeBytes) : std::string();
}
} // namespace

TEST (StreamSocket, ExchangesBytesAndSeesThePeerClose)
{
    Listener listener;
    StreamSocket client;
    ASSERT_EQ (client.Connect (listener.Endpoint(), 2000), ConnectResult::connected);

    const auto server = listener.Accept();
    ASSERT_EQ (client.Send ("GET", 3, 2000).sizeBytes, 3u);
    char received[3] = {};
    ASSERT_EQ (::recv (server, received, 3, MSG_WAITALL), 3);
    EXPECT_EQ (std::string (received, 3), "GET");

    ::send (server, "answer", 6, 0);
    ::shutdown (server, SHUT_WR);
    EXPECT_EQ (ReceiveText (client), "answer");
    EXPECT_EQ (client.Receive (received, sizeof (received), 2000).status, IoStatus::closed);
}

TEST (StreamSocket, TellsRefusalFromSilence)
{
    std::uint16_t closedPort = 0;
    {
        Listener gone; // a port that was free a moment ago, with nothing on it now
        closedPort = gone.Endpoint().port;
    }
    StreamSocket refused;
    EXPECT_EQ (refused.Connect ({ IPv4Address::FromParts (127, 0, 0, 1), closedPort }, 5000), ConnectResult::refused);

    Listener silent (0);
    silent.FillBacklog();
    StreamSocket waiting;
    EXPECT_EQ (waiting.Connect (silent.Endpoint(), 300), ConnectResult::timedOut);
}

TEST (StreamSocket, ShutDownFromAnotherThreadEndsAWaitingConnectOrReceive)
{
    // Shuts the socket down again and again until the owner's call has returned, so the owner is
    // sure to be waiting at one of them.
    const auto whileWaiting = [] (StreamSocket& socket, const std::function<void()>& call) {
        std::atomic<bool> returned { false };
        std::thread stopper ([&] {
            while (! returned)
            {
                socket.ShutDown();
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
        call();
        returned = true;
        stopper.join();
    };

    Listener silent (0);
    silent.FillBacklog();
    StreamSocket connecting;
    auto connectResult = ConnectResult::connected;
    whileWaiting (connecting, [&] { connectResult = connecting.Connect (silent.Endpoint(), 60000); });
    EXPECT_NE (connectResult, ConnectResult::connected);
    EXPECT_NE (connectResult, ConnectResult::timedOut);

    Listener listener;
    StreamSocket receiving;
    ASSERT_EQ (receiving.Connect (listener.Endpoint(), 2000), ConnectResult::connected);
    listener.Accept(); // and never send
    auto receiveStatus = IoStatus::ok;
    whileWaiting (receiving, [&] {
        char buffer[16];
        receiveStatus = receiving.Receive (buffer, sizeof (buffer), 60000).status;
    });
    EXPECT_TRUE (receiveStatus == IoStatus::closed || receiveStatus == IoStatus::failed);
}

TEST (StreamSocket, ReceiveGivesUpAfterItsLimit)
{
    Listener listener;
    StreamSocket client;
    ASSERT_EQ (client.Connect (listener.Endpoint(), 2000), ConnectResult::connected);
    listener.Accept(); // and never send

    char buffer[16];
    EXPECT_EQ (client.Receive (buffer, sizeof (buffer), 100).status, IoStatus::timedOut);
}

TEST (StreamSocket, SendToAClosedPeerFailsWithoutEndingTheProcess)
{
    Listener listener;
    StreamSocket client;
    ASSERT_EQ (client.Connect (listener.Endpoint(), 2000), ConnectResult::connected);
    CloseRaw (listener.Accept());

    char buffer[16];
    ASSERT_EQ (client.Receive (buffer, sizeof (buffer), 2000).status, IoStatus::closed);

    // The first send is answered by a reset; a later one fails (EPIPE). On POSIX, without
    // MSG_NOSIGNAL that failure would raise SIGPIPE and end this test binary.
    auto status = IoStatus::ok;
    for (int attempt = 0; attempt < 50 && status == IoStatus::ok; ++attempt)
        status = client.Send ("knob", 4, 1000).status;

    EXPECT_EQ (status, IoStatus::failed);
}

TEST (StreamSocket, SendGivesUpWhenThePeerStopsReading)
{
    Listener listener;
    StreamSocket client;
    ASSERT_EQ (client.Connect (listener.Endpoint(), 2000), ConnectResult::connected);
    listener.Accept(); // and never read

    const std::vector<char> block (1 << 16, 'x');
    auto status = IoStatus::ok;
    for (int attempt = 0; attempt < 4096 && status == IoStatus::ok; ++attempt)
        status = client.Send (block.data(), block.size(), 100).status;

    EXPECT_EQ (status, IoStatus::timedOut);
}
