#pragma once

#include "SocketHandle.h"

namespace Platform
{
/** How a connect attempt ended. */
enum class ConnectResult
{
    connected,
    refused,  // the peer answered that nothing listens there
    timedOut, // no answer within the time limit (a silent or absent host)
    failed    // no route, bad socket, or any other error
};

//==============================================================================
/**
    An IPv4 TCP client connection: connect with a time limit, send, receive with a time limit.

    Every call that can wait takes its time limit as a parameter and never waits longer, so no
    caller (the message thread included) can hang on a device. A peer that closes early never
    raises SIGPIPE in the host. One thread uses an object at a time.
*/
class StreamSocket
{
public:
    /** Creates the socket; IsValid() tells whether that worked. */
    StreamSocket();

    bool IsValid() const { return handle.IsValid(); }

    /** Closes the connection now (the destructor does it otherwise). */
    void Close() { handle.Close(); }

    /** Ends a connect or receive that the owner's thread is waiting in (see
        SocketHandle::ShutDown). Any thread, while the socket is open. */
    void ShutDown() const { handle.ShutDown(); }

    /** Connects to remote, waiting at most timeoutMs. A refusal is told apart from a time-out
        (a refused attempt also counts as "writable", so the socket's own error is read). The
        attempt runs in non-blocking mode; the socket is blocking again afterwards. After any
        result but connected the socket is of no further use: close it. */
    ConnectResult Connect (IPv4Endpoint remote, int timeoutMs);

    /** Sends up to sizeBytes, waiting at most timeoutMs for room to send. Returns ok with the
        number of bytes taken (possibly fewer than asked: call again with the rest), timedOut,
        or failed (for example when the peer has closed or reset the connection). */
    IoResult Send (const void* data, std::size_t sizeBytes, int timeoutMs);

    /** Receives what has arrived, at most capacityBytes, waiting at most timeoutMs for the first
        byte. Returns ok with the count, closed when the peer closed the connection (no byte),
        timedOut, or failed. */
    IoResult Receive (void* buffer, std::size_t capacityBytes, int timeoutMs);

private:
    ConnectResult ConnectNonBlocking (IPv4Endpoint remote, int timeoutMs);

    SocketHandle handle;
};
} // namespace Platform
