#pragma once

#include "SocketHandle.h"

namespace Platform
{
/** Outcome of a datagram receive: status, size of the datagram in the buffer, and its sender. */
struct DatagramResult
{
    IoStatus status = IoStatus::failed;
    std::size_t sizeBytes = 0;
    IPv4Endpoint sender;
};

//==============================================================================
/**
    An IPv4 UDP socket: bind, broadcast permission, send a datagram, receive one with a time
    limit and its sender's address.

    A datagram larger than the receive buffer is reported as truncated, never handed on cut
    short. Sends never wait. One thread uses an object at a time.
*/
class DatagramSocket
{
public:
    /** Creates the socket; IsValid() tells whether that worked. */
    DatagramSocket();

    bool IsValid() const { return handle.IsValid(); }

    /** Closes the socket now (the destructor does it otherwise). */
    void Close() { handle.Close(); }

    /** Allows (or forbids) sending to broadcast addresses. Returns false when that failed. */
    bool SetBroadcast (bool enabled);

    /** Binds to a local address and port (port 0: any free port). With reuseAddress, the port
        may be bound again at once after an earlier socket on it was closed. False on failure,
        for example when the port is taken. */
    bool Bind (IPv4Endpoint local, bool reuseAddress);

    /** The local address and port, once bound or after the first send. */
    std::optional<IPv4Endpoint> GetLocalEndpoint() const { return handle.GetLocalEndpoint(); }

    /** Sends one datagram. Returns ok with its size, or failed (also for a broadcast address
        without SetBroadcast, and when the send would have to wait). */
    IoResult SendTo (IPv4Endpoint remote, const void* data, std::size_t sizeBytes);

    /** Receives one datagram into buffer, waiting at most timeoutMs. Returns ok (a datagram of
        zero bytes included), truncated when it did not fit into capacityBytes (then its bytes
        are not to be used), timedOut, or failed. */
    DatagramResult ReceiveFrom (void* buffer, std::size_t capacityBytes, int timeoutMs);

private:
    SocketHandle handle;
};
} // namespace Platform
