/*
 * Holds the platform-neutral part of SocketHandle: ownership transfer on move, closing on
 * destruction, and the helpers that turn a deadline wait into an I/O status.
 */
#include "SocketHandle.h"

namespace Platform
{
SocketHandle::SocketHandle (Native nativeToOwn)
    : native (nativeToOwn)
{
}

SocketHandle::~SocketHandle()
{
    Close();
}

SocketHandle::SocketHandle (SocketHandle&& other) noexcept
    : native (other.native),
      shutDown (other.shutDown.load())
{
    // Leaves the source invalid, so its destructor closes nothing.
    other.native = invalidNative;
}

SocketHandle& SocketHandle::operator= (SocketHandle&& other) noexcept
{
    if (this != &other)
    {
        // The socket held so far is closed before the other one is taken over.
        Close();
        native = other.native;
        shutDown = other.shutDown.load();
        other.native = invalidNative;
    }
    return *this;
}

std::optional<IoStatus> SocketHandle::AwaitReady (Direction direction, Clock::time_point deadline) const
{
    switch (WaitFor (direction, deadline))
    {
        case WaitResult::ready:
            return std::nullopt;
        case WaitResult::timedOut:
            return IoStatus::timedOut;
        case WaitResult::failed:
            break;
    }
    return IoStatus::failed;
}

SocketHandle::Clock::time_point SocketHandle::DeadlineAfter (int timeoutMs)
{
    // Example: a limit of -5 or of 0 gives now, so a later wait only looks.
    return Clock::now() + std::chrono::milliseconds (timeoutMs > 0 ? timeoutMs : 0);
}
} // namespace Platform
