/*
 * A TCP client over the non-blocking socket that SocketHandle creates: each call first tries the
 * Winsock operation, and when it would block, waits on the handle until a deadline built from
 * timeoutMs. Connect reads the socket's pending error after the wait to tell connected from
 * refused. Send and Receive move at most one chunk per call and return the byte count with an
 * IoStatus, so a partial transfer is reported as ok.
 */
#include "../StreamSocket.h"

#include "../SocketAddress.h"

namespace Platform
{
namespace
{
// Only these two errors mean the call may succeed later. Any other error fails the Send or
// Receive.
bool IsRetryable (int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

ConnectResult ConnectResultFromError (int error)
{
    return error == WSAECONNREFUSED ? ConnectResult::refused : ConnectResult::failed;
}
} // namespace

StreamSocket::StreamSocket()
    : handle (SocketHandle::CreateStream())
{
}

// Our sockets stay non-blocking on Windows (see SocketHandle): the connect only has to wait.
ConnectResult StreamSocket::Connect (IPv4Endpoint remote, int timeoutMs)
{
    return handle.IsValid() ? ConnectNonBlocking (remote, timeoutMs) : ConnectResult::failed;
}

ConnectResult StreamSocket::ConnectNonBlocking (IPv4Endpoint remote, int timeoutMs)
{
    const auto address = ToSocketAddress (remote);
    if (::connect (handle.Get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        return ConnectResult::connected;

    const auto error = ::WSAGetLastError();
    // WSAEWOULDBLOCK is the usual answer of a non-blocking connect still under way. Any other
    // error ends the attempt here, with refused or failed.
    if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS)
        return ConnectResultFromError (error);

    const auto waited = handle.WaitFor (SocketHandle::Direction::writable, SocketHandle::DeadlineAfter (timeoutMs));
    if (waited == SocketHandle::WaitResult::timedOut)
        return ConnectResult::timedOut;
    if (waited == SocketHandle::WaitResult::failed)
        return ConnectResult::failed;

    // A refused attempt wakes the wait through the exception set: only the socket's pending
    // error tells whether the connection stands.
    int pendingError = 0;
    int length = sizeof (pendingError);
    if (::getsockopt (handle.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*> (&pendingError), &length) != 0)
        return ConnectResult::failed;

    return pendingError == 0 ? ConnectResult::connected : ConnectResultFromError (pendingError);
}

IoResult StreamSocket::Send (const void* data, std::size_t sizeBytes, int timeoutMs)
{
    if (sizeBytes == 0)
        return { IoStatus::ok, 0 };

    const auto deadline = SocketHandle::DeadlineAfter (timeoutMs);
    // The Winsock length is an int, so larger sizes are capped. For example, a 3 GiB buffer sends
    // at most 0x7fffffff bytes in this call, and the returned count shows how many went.
    const int chunk = sizeBytes > 0x7fffffff ? 0x7fffffff : int (sizeBytes);

    for (;;)
    {
        // Windows raises no signal when the peer has closed: the send just fails.
        const auto sent = ::send (handle.Get(), static_cast<const char*> (data), chunk, 0);

        if (sent != SOCKET_ERROR)
            return { IoStatus::ok, std::size_t (sent) };

        if (! IsRetryable (::WSAGetLastError()))
            return { IoStatus::failed, 0 };

        // An answer from AwaitReady means the wait ended without readiness. Its status is returned
        // with no bytes sent.
        if (const auto ended = handle.AwaitReady (SocketHandle::Direction::writable, deadline))
            return { *ended, 0 };
    }
}

IoResult StreamSocket::Receive (void* buffer, std::size_t capacityBytes, int timeoutMs)
{
    if (capacityBytes == 0)
        return { IoStatus::ok, 0 };

    const auto deadline = SocketHandle::DeadlineAfter (timeoutMs);
    const int capacity = capacityBytes > 0x7fffffff ? 0x7fffffff : int (capacityBytes);

    for (;;)
    {
        // The wait comes before recv because the socket never blocks. Without it, recv would fail
        // at once with WSAEWOULDBLOCK.
        if (const auto ended = handle.AwaitReady (SocketHandle::Direction::readable, deadline))
            return { *ended, 0 };

        const auto received = ::recv (handle.Get(), static_cast<char*> (buffer), capacity, 0);

        if (received > 0)
            return { IoStatus::ok, std::size_t (received) };

        // A zero-byte read with nonzero capacity means the peer has closed its side.
        if (received == 0)
            return { IoStatus::closed, 0 };

        if (! IsRetryable (::WSAGetLastError()))
            return { IoStatus::failed, 0 };
    }
}
} // namespace Platform
