/*
 * DatagramSocket on POSIX sockets. The constructor takes a datagram handle from SocketHandle, and
 * SetBroadcast and Bind set options on it. SendTo sends one datagram without blocking. ReceiveFrom
 * waits on the handle up to a deadline and then reads one datagram together with its sender.
 */
#include "../DatagramSocket.h"

#include "../SocketAddress.h"

#include <cerrno>
#include <sys/socket.h>

namespace Platform
{
DatagramSocket::DatagramSocket()
    : handle (SocketHandle::CreateDatagram())
{
}

bool DatagramSocket::SetBroadcast (bool enabled)
{
    const int value = enabled ? 1 : 0; // an int: the kernel refuses a one-byte value
    // An invalid handle from a failed creation gives false without calling the system.
    return handle.IsValid() && ::setsockopt (handle.Get(), SOL_SOCKET, SO_BROADCAST, &value, sizeof (value)) == 0;
}

bool DatagramSocket::Bind (IPv4Endpoint local, bool reuseAddress)
{
    if (! handle.IsValid())
        return false;

    const int reuse = reuseAddress ? 1 : 0;
    // The option is set either way, so false explicitly clears it.
    if (::setsockopt (handle.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof (reuse)) != 0)
        return false;

    const auto address = ToSocketAddress (local);
    return ::bind (handle.Get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
}

IoResult DatagramSocket::SendTo (IPv4Endpoint remote, const void* data, std::size_t sizeBytes)
{
    const auto address = ToSocketAddress (remote);
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE; MSG_DONTWAIT makes a full send buffer
    // fail at once instead of blocking.
    const auto sent = ::sendto (handle.Get(), data, sizeBytes, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*> (&address), sizeof (address));

    // A partial send counts as failure and reports zero bytes.
    if (sent < 0 || std::size_t (sent) != sizeBytes)
        return { IoStatus::failed, 0 };

    return { IoStatus::ok, sizeBytes };
}

DatagramResult DatagramSocket::ReceiveFrom (void* buffer, std::size_t capacityBytes, int timeoutMs)
{
    // The deadline is fixed once, so retries after interruptions do not lengthen the total wait.
    const auto deadline = SocketHandle::DeadlineAfter (timeoutMs);

    for (;;)
    {
        // A status here means the wait ended without the socket becoming readable; it is returned
        // with no data.
        if (const auto ended = handle.AwaitReady (SocketHandle::Direction::readable, deadline))
            return { *ended, 0, {} };

        sockaddr_in from {};
        iovec part { buffer, capacityBytes };
        msghdr message {};
        message.msg_name = &from;
        message.msg_namelen = sizeof (from);
        message.msg_iov = &part;
        message.msg_iovlen = 1;

        const auto received = ::recvmsg (handle.Get(), &message, MSG_DONTWAIT);

        if (received >= 0)
        {
            // The kernel cuts a datagram that does not fit and only says so in the flags
            if ((message.msg_flags & MSG_TRUNC) != 0)
                return { IoStatus::truncated, std::size_t (received), FromSocketAddress (from) };

            return { IoStatus::ok, std::size_t (received), FromSocketAddress (from) };
        }

        // EAGAIN or EWOULDBLOCK (readiness that no longer holds) and EINTR go back to waiting
        // until the same deadline.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return { IoStatus::failed, 0, {} };
    }
}
} // namespace Platform
