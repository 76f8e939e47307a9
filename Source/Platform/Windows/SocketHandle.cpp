#include "../SocketHandle.h"

#include "../SocketAddress.h"

#include <mutex>

namespace Platform
{
namespace
{
/** A socket that child processes do not inherit, switched to non-blocking mode at once: every
    wait then goes through WaitFor with its deadline, never through a blocking call. */
SocketHandle Create (int type, int protocol)
{
    if (! SocketHandle::StartLibrary())
        return {};

    auto native = ::WSASocketW (AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);

    // Systems older than Windows 7 SP1 do not know the flag: clear the inheritance afterwards.
    if (native == INVALID_SOCKET && ::WSAGetLastError() == WSAEINVAL)
    {
        native = ::WSASocketW (AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
        if (native != INVALID_SOCKET)
            ::SetHandleInformation (reinterpret_cast<HANDLE> (native), HANDLE_FLAG_INHERIT, 0);
    }

    SocketHandle handle (native);

    if (handle.IsValid() && ! handle.SetNonBlocking (true))
        handle.Close();

    return handle;
}
} // namespace

bool SocketHandle::StartLibrary()
{
    // Started once per process (version 2.2) and never shut down: another instance of the
    // plug-in in the same host may still be using it, and the library counts its own users.
    static std::mutex lock;
    static bool started = false;

    const std::lock_guard<std::mutex> guard (lock);
    if (! started)
    {
        WSADATA data {};
        started = ::WSAStartup (MAKEWORD (2, 2), &data) == 0;
    }
    return started;
}

SocketHandle SocketHandle::CreateStream()
{
    return Create (SOCK_STREAM, IPPROTO_TCP);
}

SocketHandle SocketHandle::CreateDatagram()
{
    return Create (SOCK_DGRAM, IPPROTO_UDP);
}

void SocketHandle::Close()
{
    if (IsValid())
        ::closesocket (native);

    native = invalidNative;
}

void SocketHandle::ShutDown() const
{
    shutDown = true;
    if (IsValid())
        ::shutdown (native, SD_BOTH);
}

bool SocketHandle::SetNonBlocking (bool shouldBeNonBlocking)
{
    u_long mode = shouldBeNonBlocking ? 1 : 0;
    return IsValid() && ::ioctlsocket (native, long (FIONBIO), &mode) == 0;
}

SocketHandle::WaitResult SocketHandle::WaitFor (Direction direction, Clock::time_point deadline) const
{
    if (! IsValid())
        return WaitResult::failed;

    // At most this long between two looks at the shut-down flag.
    constexpr long long sliceMs = 50;

    for (;;)
    {
        if (shutDown)
            return WaitResult::failed;

        // A failed connect shows only in the exception set on Windows, so it is always watched.
        fd_set wanted, failures;
        FD_ZERO (&wanted);
        FD_ZERO (&failures);
        FD_SET (native, &wanted);
        FD_SET (native, &failures);

        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        const auto waitMs = leftMs <= 0 ? 0 : (leftMs < sliceMs ? leftMs : sliceMs);
        timeval limit { 0, long (waitMs * 1000) };

        const int result = direction == Direction::readable
                               ? ::select (0, &wanted, nullptr, &failures, &limit)
                               : ::select (0, nullptr, &wanted, &failures, &limit);

        if (result > 0)
            return WaitResult::ready;

        if (result == 0 && leftMs <= sliceMs)
            return WaitResult::timedOut;

        if (result == 0)
            continue;

        if (::WSAGetLastError() != WSAEINTR)
            return WaitResult::failed;
    }
}

std::optional<IPv4Endpoint> SocketHandle::GetLocalEndpoint() const
{
    sockaddr_in local {};
    int length = sizeof (local);

    if (! IsValid() || ::getsockname (native, reinterpret_cast<sockaddr*> (&local), &length) != 0 || local.sin_family != AF_INET)
        return std::nullopt;

    return FromSocketAddress (local);
}
} // namespace Platform
