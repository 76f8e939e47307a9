#include "../StreamSocket.h"

#include "../SocketAddress.h"

#include <cerrno>
#include <sys/socket.h>

namespace Platform
{
namespace
{
bool IsRetryable (int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

ConnectResult ConnectResultFromError (int error)
{
    return error == ECONNREFUSED ? ConnectResult::refused : ConnectResult::failed;
}
} // namespace

StreamSocket::StreamSocket()
    : handle (SocketHandle::CreateStream())
{
}

ConnectResult StreamSocket::Connect (IPv4Endpoint remote, int timeoutMs)
{
    if (! handle.SetNonBlocking (true))
        return ConnectResult::failed;

    const auto result = ConnectNonBlocking (remote, timeoutMs);
    return handle.SetNonBlocking (false) ? result : ConnectResult::failed;
}

ConnectResult StreamSocket::ConnectNonBlocking (IPv4Endpoint remote, int timeoutMs)
{
    const auto address = ToSocketAddress (remote);
    if (::connect (handle.Get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        return ConnectResult::connected;

    if (errno != EINPROGRESS && errno != EINTR)
        return ConnectResultFromError (errno);

    const auto waited = handle.WaitFor (SocketHandle::Direction::writable, SocketHandle::DeadlineAfter (timeoutMs));
    if (waited == SocketHandle::WaitResult::timedOut)
        return ConnectResult::timedOut;
    if (waited == SocketHandle::WaitResult::failed)
        return ConnectResult::failed;

    // A refused or failed attempt wakes the wait as writable too: only the socket's pending
    // error tells whether the connection stands.
    int pendingError = 0;
    socklen_t length = sizeof (pendingError);
    if (::getsockopt (handle.Get(), SOL_SOCKET, SO_ERROR, &pendingError, &length) != 0)
        return ConnectResult::failed;

    if (pendingError != 0)
        return ConnectResultFromError (pendingError);

    // A socket shut down from another thread while connecting wakes the wait too, with no
    // error pending: only a peer address shows that the connection stands.
    sockaddr_in peer {};
    socklen_t peerLength = sizeof (peer);
    if (::getpeername (handle.Get(), reinterpret_cast<sockaddr*> (&peer), &peerLength) != 0)
        return ConnectResult::failed;
    return ConnectResult::connected;
}

IoResult StreamSocket::Send (const void* data, std::size_t sizeBytes, int timeoutMs)
{
    if (sizeBytes == 0)
        return { IoStatus::ok, 0 };

    const auto deadline = SocketHandle::DeadlineAfter (timeoutMs);

    for (;;)
    {
        // MSG_NOSIGNAL: a device that has already closed gives EPIPE here instead of a SIGPIPE
        // that would end the whole host.
        const auto sent = ::send (handle.Get(), data, sizeBytes, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (sent >= 0)
            return { IoStatus::ok, std::size_t (sent) };

        if (! IsRetryable (errno))
            return { IoStatus::failed, 0 };

        if (const auto ended = handle.AwaitReady (SocketHandle::Direction::writable, deadline))
            return { *ended, 0 };
    }
}

IoResult StreamSocket::Receive (void* buffer, std::size_t capacityBytes, int timeoutMs)
{
    if (capacityBytes == 0)
        return { IoStatus::ok, 0 };

    const auto deadline = SocketHandle::DeadlineAfter (timeoutMs);

    for (;;)
    {
        if (const auto ended = handle.AwaitReady (SocketHandle::Direction::readable, deadline))
            return { *ended, 0 };

        const auto received = ::recv (handle.Get(), buffer, capacityBytes, MSG_DONTWAIT);

        if (received > 0)
            return { IoStatus::ok, std::size_t (received) };

        if (received == 0)
            return { IoStatus::closed, 0 };

        if (! IsRetryable (errno))
            return { IoStatus::failed, 0 };
    }
}
} // namespace Platform
