#pragma once

#include "IPv4Address.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace Platform
{
/** How a send or receive ended. */
enum class IoStatus
{
    ok,        // bytes moved (a datagram may have none)
    closed,    // the peer closed the connection (stream receive only)
    timedOut,  // the time limit passed first
    truncated, // the datagram was larger than the buffer; its bytes are not to be used
    failed     // any other error (connection reset, socket not usable, ...)
};

/** Outcome of a send or a stream receive: the status and how many bytes moved. */
struct IoResult
{
    IoStatus status = IoStatus::failed;
    std::size_t sizeBytes = 0;
};

//==============================================================================
/**
    Owns one native socket and closes it when destroyed; the common ground of StreamSocket and
    DatagramSocket. Sockets are created close-on-exec (not inheritable), so nothing the host
    starts inherits them.

    One object is used by one thread at a time; different objects may be used by different
    threads freely.
*/
class SocketHandle
{
public:
#if defined(_WIN32)
    using Native = std::uintptr_t;                       // SOCKET
    static constexpr Native invalidNative = ~Native (0); // INVALID_SOCKET
#else
    using Native = int;
    static constexpr Native invalidNative = -1;
#endif
    using Clock = std::chrono::steady_clock;

    enum class Direction
    {
        readable,
        writable
    };

    enum class WaitResult
    {
        ready,
        timedOut,
        failed
    };

    /** Makes sure the socket library is ready; must be called before the first socket is made.
        Cheap and safe to call before every request, from any thread. Returns false when no
        socket can be used at all. */
    static bool StartLibrary();

    SocketHandle() = default;

    /** Takes over an open native socket (or invalidNative). */
    explicit SocketHandle (Native nativeToOwn);

    ~SocketHandle();
    SocketHandle (SocketHandle&& other) noexcept;
    SocketHandle& operator= (SocketHandle&& other) noexcept;
    SocketHandle (const SocketHandle&) = delete;
    SocketHandle& operator= (const SocketHandle&) = delete;

    /** Creates an IPv4 stream (TCP) or datagram (UDP) socket; invalid when that fails. */
    static SocketHandle CreateStream();
    static SocketHandle CreateDatagram();

    bool IsValid() const
    {
        return native != invalidNative;
    }
    Native Get() const
    {
        return native;
    }

    /** Closes the socket now (the destructor does it otherwise). Safe to call twice. */
    void Close();

    /** Ends both directions of a connection: a wait of another thread on this socket (a
        connect, a receive) ends at once. The socket stays open until Close. The one call
        that another thread may make while the owner uses the socket. */
    void ShutDown() const;

    /** Switches between blocking and non-blocking mode. Returns false when the switch failed. */
    bool SetNonBlocking (bool shouldBeNonBlocking);

    /** The moment timeoutMs from now (a negative limit counts as 0). */
    static Clock::time_point DeadlineAfter (int timeoutMs);

    /** Waits until the socket is readable or writable, at the latest until deadline (a deadline
        already passed only looks). An error or hang-up on the socket counts as ready, so the
        call that follows reports it. */
    WaitResult WaitFor (Direction direction, Clock::time_point deadline) const;

    /** WaitFor for a send or receive: nothing once the socket is ready, otherwise the status
        the operation ends with (failed, or timedOut at the deadline). */
    std::optional<IoStatus> AwaitReady (Direction direction, Clock::time_point deadline) const;

    /** The local address and port the socket is bound to, if any. */
    std::optional<IPv4Endpoint> GetLocalEndpoint() const;

private:
    Native native = invalidNative;

    // Raised by ShutDown. Windows does not wake a wait on a socket that another thread shuts
    // down while it still connects, so waits there look at this flag between short slices.
    mutable std::atomic<bool> shutDown { false };
};
} // namespace Platform
