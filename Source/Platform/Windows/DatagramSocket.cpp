#include "../DatagramSocket.h"

#include "../SocketAddress.h"

namespace Platform
{
DatagramSocket::DatagramSocket()
    : handle (SocketHandle::CreateDatagram())
{
}

bool DatagramSocket::SetBroadcast (bool enabled)
{
    const BOOL value = enabled ? TRUE : FALSE;
    return handle.IsValid() && ::setsockopt (handle.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*> (&value), sizeof (value)) == 0;
}

bool DatagramSocket::Bind (IPv4Endpoint local, bool reuseAddress)
{
    if (! handle.IsValid())
        return false;

    // Windows lets a socket with SO_REUSEADDR take over a port that another socket holds. A
    // socket bound without reuse therefore claims its port exclusively, as it would on POSIX.
    const BOOL on = TRUE;
    const int option = reuseAddress ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE;
    if (::setsockopt (handle.Get(), SOL_SOCKET, option, reinterpret_cast<const char*> (&on), sizeof (on)) != 0)
        return false;

    const auto address = ToSocketAddress (local);
    return ::bind (handle.Get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
}

IoResult DatagramSocket::SendTo (IPv4Endpoint remote, const void* data, std::size_t sizeBytes)
{
    if (sizeBytes > 0xffff)
        return { IoStatus::failed, 0 };

    // The socket is non-blocking (see SocketHandle), so a send that would have to wait fails.
    const auto address = ToSocketAddress (remote);
    const auto sent = ::sendto (handle.Get(), static_cast<const char*> (data), int (sizeBytes), 0, reinterpret_cast<const sockaddr*> (&address), sizeof (address));

    if (sent == SOCKET_ERROR || std::size_t (sent) != sizeBytes)
        return { IoStatus::failed, 0 };

    return { IoStatus::ok, sizeBytes };
}

DatagramResult DatagramSocket::ReceiveFrom (void* buffer, std::size_t capacityBytes, int timeoutMs)
{
    const auto deadline = SocketHandle::DeadlineAfter (timeoutMs);
    const int capacity = capacityBytes > 0xffff ? 0xffff : int (capacityBytes);

    for (;;)
    {
        if (const auto ended = handle.AwaitReady (SocketHandle::Direction::readable, deadline))
            return { *ended, 0, {} };

        sockaddr_in from {};
        int fromLength = sizeof (from);
        const auto received = ::recvfrom (handle.Get(), static_cast<char*> (buffer), capacity, 0, reinterpret_cast<sockaddr*> (&from), &fromLength);

        if (received != SOCKET_ERROR)
            return { IoStatus::ok, std::size_t (received), FromSocketAddress (from) };

        switch (::WSAGetLastError())
        {
            // Windows fills the buffer with the datagram's first bytes and drops the rest
            case WSAEMSGSIZE:
                return { IoStatus::truncated, std::size_t (capacity), FromSocketAddress (from) };

            // An earlier datagram of ours that found no listener is reported on the next
            // receive; it says nothing about the datagrams still to come.
            case WSAECONNRESET:
            case WSAENETRESET:
            case WSAEWOULDBLOCK:
            case WSAEINTR:
                break;

            default:
                return { IoStatus::failed, 0, {} };
        }
    }
}
} // namespace Platform
