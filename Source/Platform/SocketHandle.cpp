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
    other.native = invalidNative;
}

SocketHandle& SocketHandle::operator= (SocketHandle&& other) noexcept
{
    if (this != &other)
    {
        Close();
        native = other.native;
        shutDown = other.shutDown.load();
        other.native = invalidNative;
    }
    return *this;
}

SocketHandle::Clock::time_point SocketHandle::DeadlineAfter (int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds (timeoutMs > 0 ? timeoutMs : 0);
}
} // namespace Platform
