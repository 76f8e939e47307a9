#include "SocketHandle.h"

#include "SocketAddress.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform
{
bool SocketHandle::StartLibrary()
{
    // POSIX sockets need no start-up; SIGPIPE is avoided per send (MSG_NOSIGNAL), so the
    // host's own signal handling is left alone.
    return true;
}

SocketHandle::SocketHandle (Native nativeToOwn)
    : native (nativeToOwn)
{
}

SocketHandle::~SocketHandle()
{
    Close();
}

SocketHandle::SocketHandle (SocketHandle&& other) noexcept
    : native (other.native)
{
    other.native = invalidNative;
}

SocketHandle& SocketHandle::operator= (SocketHandle&& other) noexcept
{
    if (this != &other)
    {
        Close();
        native = other.native;
        other.native = invalidNative;
    }
    return *this;
}

SocketHandle SocketHandle::CreateStream()
{
    return SocketHandle (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

SocketHandle SocketHandle::CreateDatagram()
{
    return SocketHandle (::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

void SocketHandle::Close()
{
    if (IsValid())
        ::close (native);

    native = invalidNative;
}

void SocketHandle::ShutDown() const
{
    if (IsValid())
        ::shutdown (native, SHUT_RDWR);
}

bool SocketHandle::SetNonBlocking (bool shouldBeNonBlocking)
{
    if (! IsValid())
        return false;

    const int flags = ::fcntl (native, F_GETFL, 0);
    if (flags < 0)
        return false;

    const int wanted = shouldBeNonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return wanted == flags || ::fcntl (native, F_SETFL, wanted) == 0;
}

SocketHandle::Clock::time_point SocketHandle::DeadlineAfter (int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds (timeoutMs > 0 ? timeoutMs : 0);
}

SocketHandle::WaitResult SocketHandle::WaitFor (Direction direction, Clock::time_point deadline) const
{
    if (! IsValid())
        return WaitResult::failed;

    pollfd entry {};
    entry.fd = native;
    entry.events = direction == Direction::readable ? POLLIN : POLLOUT;

    for (;;)
    {
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        const int result = ::poll (&entry, 1, leftMs > 0 ? int (leftMs) : 0);

        if (result > 0)
            return (entry.revents & POLLNVAL) != 0 ? WaitResult::failed : WaitResult::ready;

        if (result == 0)
            return WaitResult::timedOut;

        if (errno != EINTR)
            return WaitResult::failed;
    }
}

std::optional<IPv4Endpoint> SocketHandle::GetLocalEndpoint() const
{
    sockaddr_in local {};
    socklen_t length = sizeof (local);

    if (! IsValid() || ::getsockname (native, reinterpret_cast<sockaddr*> (&local), &length) != 0 || local.sin_family != AF_INET)
        return std::nullopt;

    return FromSocketAddress (local);
}
} // namespace Platform
