/*
 * Simulates one device on IPv4 sockets: a TCP listener answering pages and knob requests, a UDP
 * responder for a fixed discovery datagram, and a UDP sender streaming periodic reports. Start
 * checks the addresses, binds the sockets and launches three threads; Stop sets stopping, wakes
 * every waiter and joins those threads and each connection thread. All threads share faults, rows,
 * levels and the request logs under one mutex, and notify the condition variable changed after
 * each change so callers can wait for requests, counts or the stop. SetFaults asks the HTTP thread
 * to rebuild the listener and waits for it.
 */
#include "DeviceSimulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace DeviceSim
{
namespace
{
// Every blocking wait is cut into steps of this length, so each thread notices stopping within
// about one step.
constexpr int pollStepMs = 50;
constexpr int requestTimeLimitMs = 2000;
constexpr int sendTimeLimitMs = 5000;
constexpr int segmentPauseMs = 50;
constexpr int faultSwitchTimeLimitMs = 2000;
// A request that reaches this size without a blank line is dropped.
constexpr std::size_t maxRequestBytes = 8192;
// Once this many connection threads exist, each newly accepted connection is closed at once.
constexpr std::size_t maxConnections = 32;
constexpr std::size_t garbageAnswerBytes = 300;
constexpr std::size_t garbageDatagramBytes = 100;
constexpr std::size_t oversizedReplyBytes = 600;   // more than the 512 bytes a discovery reply may have
constexpr std::size_t oversizedReportBytes = 3000; // more than the 2047 bytes a report may have
// Only a datagram holding exactly these bytes, with nothing after them, is answered.
const std::string discoveryRequest = "Ciao Mac ist hier";

/** Owns one socket descriptor. */
class Fd
{
public:
    Fd() = default;
    explicit Fd (int fdToOwn)
        : fd (fdToOwn)
    {
    }
    ~Fd() { Close(); }
    // Moving leaves the source at -1, so only one Fd ever closes the descriptor.
    Fd (Fd&& other) noexcept
        : fd (std::exchange (other.fd, -1))
    {
    }
    // The self-check keeps a self-move from closing the descriptor it then keeps.
    Fd& operator= (Fd&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            fd = std::exchange (other.fd, -1);
        }
        return *this;
    }

    int Get() const { return fd; }
    bool IsValid() const { return fd >= 0; }
    // Gives the descriptor up without closing it, for when another owner takes over.
    int Release() { return std::exchange (fd, -1); }
    void Close()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

private:
    int fd = -1;
};

// A string with an embedded NUL is rejected because c_str() would hand inet_pton only the part
// before it.
std::optional<in_addr> ParseAddress (const std::string& text)
{
    in_addr address {};
    if (text.find ('\0') != std::string::npos || inet_pton (AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address;
}

bool IsLoopback (in_addr address)
{
    return (ntohl (address.s_addr) >> 24) == 127;
}

sockaddr_in Endpoint (in_addr address, int port)
{
    sockaddr_in endpoint {};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr = address;
    // The cast wraps ports outside 0..65535, so 65536 becomes 0; port 0 lets the kernel pick.
    endpoint.sin_port = htons (std::uint16_t (port));
    return endpoint;
}

std::string AddressText (in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop (AF_INET, &address, text, sizeof (text));
    return text;
}

bool WaitReadable (int fd, int timeoutMs)
{
    pollfd entry { fd, POLLIN, 0 };
    // A positive count also covers error and hang-up events; the recv that follows reports those.
    return ::poll (&entry, 1, timeoutMs) > 0;
}

// SO_REUSEADDR lets a rebuilt listener bind the port again while old connections linger; on any
// failure an empty Fd is returned and the socket's own Fd closes it.
Fd BoundSocket (int type, in_addr address, int port)
{
    Fd socket (::socket (AF_INET, type | SOCK_CLOEXEC, 0));
    const int on = 1;
    const auto endpoint = Endpoint (address, port);

    if (! socket.IsValid()
        || ::setsockopt (socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on)) != 0
        || ::bind (socket.Get(), reinterpret_cast<const sockaddr*> (&endpoint), sizeof (endpoint)) != 0)
        return {};

    return socket;
}

// Sends without blocking against one 5-second deadline, polling up to one step whenever the buffer
// is full. True only once every byte has left; a stop, the deadline or a hard error leaves it
// false, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
bool SendAll (int fd, const char* data, std::size_t size, const std::atomic<bool>& stopping)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (sendTimeLimitMs);

    while (size > 0 && ! stopping && std::chrono::steady_clock::now() < deadline)
    {
        const auto sent = ::send (fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
        {
            data += sent;
            size -= std::size_t (sent);
        }
        else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        {
            pollfd entry { fd, POLLOUT, 0 };
            ::poll (&entry, 1, pollStepMs);
        }
        else
        {
            return false;
        }
    }

    return size == 0;
}

// Takes the text between the first space and the next space or line end, so "GET /info HTTP/1.1"
// gives "/info"; with no space the result is empty.
std::string RequestPath (const std::string& raw)
{
    const auto start = raw.find (' ');
    if (start == std::string::npos)
        return {};

    const auto end = raw.find_first_of (" \r\n", start + 1);
    return raw.substr (start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// Truncates toward zero, then clamps between minimum and maximum in whichever order they were
// given: with bounds 100 and 0, a value of 150.7 gives 100, and -3.9 first becomes -3, then 0.
int HeldInRange (double value, const KnobRow& row)
{
    const double low = std::min (row.minimum, row.maximum);
    const double high = std::max (row.minimum, row.maximum);
    return int (std::clamp (std::trunc (value), low, high));
}
} // namespace

//==============================================================================
struct DeviceSimulator::Sockets
{
    in_addr address {};
    in_addr broadcast {};
    // When false, broadcast holds zeros and discoveryBroadcast stays closed.
    bool hasBroadcast = false;
    in_addr reportHost {};

    Fd listener;
    Fd filler; // the one connection that keeps a silent listener's queue full
    Fd discovery;
    Fd discoveryBroadcast;
    Fd report;
};

struct DeviceSimulator::Connection
{
    std::thread thread;
    // Set by the connection thread as its last step, so ReapConnections can join a finished thread
    // without waiting on it.
    std::atomic<bool> done { false };
};

//==============================================================================
DeviceSimulator::DeviceSimulator (DeviceConfig configToUse)
    : config (std::move (configToUse)),
      faults (config.faults),
      rows (config.rows),
      levels (config.levels)
{
}

DeviceSimulator::~DeviceSimulator()
{
    Stop();
}

bool DeviceSimulator::Start()
{
    // A second Start while sockets exist is refused, and so is any Start after Stop, because Stop
    // leaves stopping set.
    if (sockets != nullptr || stopping)
        return false;

    auto newSockets = std::make_unique<Sockets>();
    const auto address = ParseAddress (config.address);
    // An empty broadcast address means no broadcast socket; the zero address fills the optional so
    // that the check below passes.
    const auto broadcast = config.broadcastAddress.empty() ? std::optional<in_addr> (in_addr {}) : ParseAddress (config.broadcastAddress);
    const auto reportHost = ParseAddress (config.reportHost);

    if (! address || ! broadcast || ! reportHost)
        return Fail ("an address is not dotted IPv4 text");

    if (config.loopbackOnly && ! (IsLoopback (*address) && IsLoopback (*reportHost) && (config.broadcastAddress.empty() || IsLoopback (*broadcast))))
        return Fail ("addresses outside 127.0.0.0/8 are only allowed with loopbackOnly off");

    newSockets->address = *address;
    newSockets->broadcast = *broadcast;
    newSockets->hasBroadcast = ! config.broadcastAddress.empty();
    newSockets->reportHost = *reportHost;
    newSockets->discovery = BoundSocket (SOCK_DGRAM, *address, config.discoveryPort);
    if (newSockets->hasBroadcast)
        newSockets->discoveryBroadcast = BoundSocket (SOCK_DGRAM, *broadcast, config.discoveryPort);
    // Port 0 lets the kernel choose the source port for the reports.
    newSockets->report = BoundSocket (SOCK_DGRAM, *address, 0);

    if (! newSockets->discovery.IsValid() || (newSockets->hasBroadcast && ! newSockets->discoveryBroadcast.IsValid()) || ! newSockets->report.IsValid())
        return Fail ("cannot bind the discovery or report socket");

    // sockets must be set before UpdateListener, which works through it; after a failure it is
    // reset so Start can be tried again, and Fail has already recorded the reason.
    sockets = std::move (newSockets);
    if (! UpdateListener())
    {
        sockets.reset();
        return false;
    }

    // The threads start only once every socket exists, since they read sockets without the lock.
    httpThread = std::thread ([this] { ServeHttp(); });
    discoveryThread = std::thread ([this] { AnswerDiscovery(); });
    reportThread = std::thread ([this] { StreamReports(); });
    return true;
}

void DeviceSimulator::Stop()
{
    {
        // Setting stopping under the lock means a waiter cannot test its predicate and then sleep
        // through the notify_all.
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    changed.notify_all();

    for (auto* thread : { &httpThread, &discoveryThread, &reportThread })
        if (thread->joinable())
            thread->join();

    // The HTTP thread is already joined, so no connection thread can be added while these are
    // joined.
    ReapConnections (true);
    sockets.reset();
}

std::string DeviceSimulator::GetError() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return error;
}

bool DeviceSimulator::Fail (const std::string& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Prefixes the reason with the device address and returns false, so callers can return it
    // directly.
    error = config.address + ": " + text;
    return false;
}

//==============================================================================
void DeviceSimulator::SetFaults (const DeviceFaults& newFaults)
{
    std::unique_lock<std::mutex> guard (lock);
    faults = newFaults;
    // The new number asks the HTTP thread to rebuild the listener for the new silent or refusing
    // state; the wait lasts until the thread has served this number or a later one, at most 2 s.
    // Before Start no thread exists, and Start's own UpdateListener applies the faults.
    const int wanted = ++listenerWanted;
    changed.notify_all();

    if (httpThread.joinable())
        changed.wait_for (guard, std::chrono::milliseconds (faultSwitchTimeLimitMs), [&] { return listenerDone >= wanted || stopping; });
}

DeviceFaults DeviceSimulator::GetFaults() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return faults;
}

void DeviceSimulator::TurnKnob (int id, int value)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (id < 0 || id >= int (rows.size()))
        return;

    auto& row = rows[std::size_t (id)];
    // Sets moved, while a knob request through ApplyKnobs clears it; ArgumentsFor writes a --turn
    // only for moved rows.
    row.value = HeldInRange (value, row);
    row.moved = true;
}

KnobRow DeviceSimulator::GetRow (int id) const
{
    const std::lock_guard<std::mutex> guard (lock);
    // An id outside the rows gives a value-initialized row.
    return id >= 0 && id < int (rows.size()) ? rows[std::size_t (id)] : KnobRow {};
}

std::string DeviceSimulator::CurrentReport() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // With zeroLevels the report carries a zero LevelPair in place of the stored levels.
    return ReportText (rows, faults.zeroLevels ? LevelPair {} : levels);
}

std::vector<HttpRequest> DeviceSimulator::GetRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

std::vector<KnobRequest> DeviceSimulator::GetKnobRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return knobRequests;
}

int DeviceSimulator::GetDiscoveryRequestCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return discoveryRequests;
}

bool DeviceSimulator::WaitForRequests (std::size_t count, int timeoutMs) const
{
    return WaitUntil ([&] { return requests.size() >= count; }, timeoutMs);
}

bool DeviceSimulator::WaitForKnobRequests (std::size_t count, int timeoutMs) const
{
    return WaitUntil ([&] { return knobRequests.size() >= count; }, timeoutMs);
}

bool DeviceSimulator::WaitForDiscoveryRequests (int count, int timeoutMs) const
{
    return WaitUntil ([&] { return discoveryRequests >= count; }, timeoutMs);
}

bool DeviceSimulator::WaitUntil (const std::function<bool()>& condition, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    // The condition is tested with lock held, so the WaitFor lambdas read the logs and counters
    // under the same mutex as the threads that update them and notify changed.
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), condition);
}

bool DeviceSimulator::WaitForStop (int ms)
{
    // True when the device stops within ms; the worker threads use it as a sleep that a stop cuts
    // short.
    return WaitUntil ([&] { return stopping.load(); }, ms);
}

void DeviceSimulator::WaitUntilStopped()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [&] { return stopping.load(); });
}

//==============================================================================
bool DeviceSimulator::UpdateListener()
{
    const auto current = GetFaults();
    // Both sockets are closed first, so the port is free when the listener is built again, and
    // refusing leaves nothing open at all.
    sockets->filler.Close();
    sockets->listener.Close();

    if (current.refusing)
        return true; // nothing listens: the kernel refuses every connect

    sockets->listener = BoundSocket (SOCK_STREAM, sockets->address, config.httpPort);

    // A silent device: a backlog of 0 holds one connection, and the device's own filler
    // connection takes it, so the kernel drops every further attempt without an answer.
    if (! sockets->listener.IsValid() || ::listen (sockets->listener.Get(), current.silent ? 0 : 16) != 0)
        return Fail ("cannot listen on port " + std::to_string (config.httpPort) + " (run inside unshare -rn)");

    if (current.silent)
    {
        sockets->filler = Fd (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const auto endpoint = Endpoint (sockets->address, config.httpPort);
        if (::connect (sockets->filler.Get(), reinterpret_cast<const sockaddr*> (&endpoint), sizeof (endpoint)) != 0)
            return Fail ("cannot fill the silent listener's queue");
    }

    return true;
}

void DeviceSimulator::ServeHttp()
{
    while (! stopping)
    {
        std::unique_lock<std::mutex> guard (lock);
        // The values are copied under the lock and the lock is then released, so rebuilding and
        // accepting run without it.
        const int wanted = listenerWanted;
        const bool accepting = ! faults.silent && ! faults.refusing;
        guard.unlock();

        // Only this thread rebuilds the listener after Start, so the socket it polls is never
        // closed under it.
        if (wanted != listenerDone)
        {
            UpdateListener();
            guard.lock();
            // listenerDone takes the number read, not one more, so several SetFaults calls made in
            // a row are served by a single rebuild.
            listenerDone = wanted;
            guard.unlock();
            changed.notify_all();
        }

        // A silent or refusing device never accepts, so the filler's connection stays queued and
        // unanswered.
        if (accepting && sockets->listener.IsValid() && WaitReadable (sockets->listener.Get(), pollStepMs))
        {
            sockaddr_in peer {};
            socklen_t length = sizeof (peer);
            Fd accepted (::accept4 (sockets->listener.Get(), reinterpret_cast<sockaddr*> (&peer), &length, SOCK_CLOEXEC));
            ReapConnections (false);

            const std::lock_guard<std::mutex> connectionsGuard (connectionsLock);
            // At the limit, accepted leaves scope here and closes the new connection.
            if (accepted.IsValid() && connections.size() < maxConnections)
            {
                auto connection = std::make_unique<Connection>();
                auto* done = &connection->done;
                // The thread gets the raw descriptor and the Fd releases it, so HandleConnection's
                // Fd is its only owner; done points into the heap Connection, which is joined
                // before it is erased.
                connection->thread = std::thread ([this, done, fd = accepted.Get(), peerText = AddressText (peer.sin_addr)] {
                    HandleConnection (fd, peerText);
                    *done = true;
                });
                (void) accepted.Release();
                connections.push_back (std::move (connection));
            }
        }
        else if (! accepting)
        {
            guard.lock();
            // Not accepting: sleep one step, but wake early on a stop or a new listener request.
            changed.wait_for (guard, std::chrono::milliseconds (pollStepMs), [&] { return stopping || listenerWanted != listenerDone; });
        }
    }
}

void DeviceSimulator::ReapConnections (bool all)
{
    const std::lock_guard<std::mutex> guard (connectionsLock);

    // With all true every thread is joined in turn; a thread held by never-close returns once
    // stopping is set.
    for (auto it = connections.begin(); it != connections.end();)
    {
        if (all || (*it)->done)
        {
            (*it)->thread.join();
            it = connections.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

//==============================================================================
void DeviceSimulator::HandleConnection (int fd, std::string peer)
{
    // Owning fd here closes the connection on every return path.
    const Fd connection (fd);
    std::string raw;
    if (! ReadRequest (fd, raw))
        return;

    const auto path = RequestPath (raw);
    const bool withFaults = FaultsApplyTo (path);
    // The faults are read once, so a SetFaults during this request does not change the answer half
    // way.
    const auto current = GetFaults();
    const auto settings = ParseKnobPath (path);

    // A device that answers "Error 404" does not know the page, so it sets nothing either.
    // Applied before the request is recorded, so that whoever waits for it sees its effect.
    if (settings && ! (withFaults && current.notFound))
        ApplyKnobs (*settings);

    {
        const std::lock_guard<std::mutex> guard (lock);
        requests.push_back ({ raw, path, std::move (peer) });
        if (settings)
            knobRequests.push_back ({ path, *settings });
    }
    changed.notify_all();

    // Pages outside faultPage get a fault-free answer in a single piece.
    if (! withFaults)
        return SendAnswer (fd, AnswerFor (path, current, false), 1);

    // A stop during the slow wait ends the connection without any answer.
    if (current.slowAnswerMs > 0 && WaitForStop (current.slowAnswerMs))
        return;

    auto answer = AnswerFor (path, current, true);
    // A negative answerLengthBytes leaves the answer as built.
    if (current.answerLengthBytes >= 0)
        answer = FitToLength (answer, std::size_t (current.answerLengthBytes));

    SendAnswer (fd, answer, current.answerSegments);

    // Holds the thread, and so the open socket, until Stop.
    if (current.neverClose)
        WaitUntilStopped();
}

bool DeviceSimulator::ReadRequest (int fd, std::string& raw)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (requestTimeLimitMs);
    char buffer[1024];

    // Reads in chunks of up to 1 KB until a blank line ends the headers, then cuts anything after
    // it; a peer close, read error, stop, the 2 s deadline or 8192 bytes without that line all
    // fail.
    while (! stopping && std::chrono::steady_clock::now() < deadline && raw.size() < maxRequestBytes)
    {
        if (! WaitReadable (fd, pollStepMs))
            continue;

        const auto received = ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT);
        if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR))
            return false;

        if (received > 0)
            raw.append (buffer, std::size_t (received));

        const auto end = raw.find ("\r\n\r\n");
        if (end != std::string::npos)
        {
            raw.resize (end + 4);
            return true;
        }
    }

    return false;
}

std::string DeviceSimulator::AnswerFor (const std::string& path, const DeviceFaults& current, bool withFaults) const
{
    // garbage wins over notFound, and both win over the real pages.
    if (withFaults && current.garbage)
        return GarbageBytes (garbageAnswerBytes);

    if (withFaults && current.notFound)
        return NotFoundAnswer();

    if (path == "/info")
    {
        const std::lock_guard<std::mutex> guard (lock);
        // rows and levels are read under the lock, because handlers and TurnKnob change them.
        return InfoAnswer (rows, current.zeroLevels ? LevelPair {} : levels, config.reportPort);
    }

    if (path == "/dinfo")
        return DInfoAnswer (CurrentIdentity(), ! (withFaults && current.noSerialField));

    return ParseKnobPath (path) ? KnobAnswer() : NotFoundAnswer();
}

void DeviceSimulator::SendAnswer (int fd, const std::string& answer, int segments)
{
    // pieces runs from 1 to the answer's length, so every piece has at least one byte: 10 bytes in
    // 3 segments gives pieceBytes 4 and sends 4, 4 and 2. An empty answer sends nothing.
    const auto pieces = std::clamp<std::size_t> (std::size_t (std::max (segments, 1)), 1, std::max<std::size_t> (answer.size(), 1));
    const auto pieceBytes = (answer.size() + pieces - 1) / pieces;

    if (pieces > 1)
    {
        // Each piece leaves as a segment of its own, so a single receive gets only the first
        const int on = 1;
        ::setsockopt (fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof (on));
    }

    for (std::size_t start = 0; start < answer.size(); start += pieceBytes)
    {
        // The pause comes only between pieces, and a stop during it ends the send.
        if (start > 0 && WaitForStop (segmentPauseMs))
            return;

        if (! SendAll (fd, answer.data() + start, std::min (pieceBytes, answer.size() - start), stopping))
            return;
    }
}

void DeviceSimulator::ApplyKnobs (const std::vector<KnobSetting>& settings)
{
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& setting : settings)
    {
        // Settings for ids outside the rows are skipped without failing the request.
        if (setting.id < 0 || setting.id >= int (rows.size()))
            continue;

        auto& row = rows[std::size_t (setting.id)];
        row.value = HeldInRange (setting.value, row);
        row.moved = false;
    }
}

bool DeviceSimulator::FaultsApplyTo (const std::string& path) const
{
    const auto page = GetFaults().faultPage;
    // An empty faultPage lets the faults apply to every page.
    if (page.empty())
        return true;

    // "/knob?" names every knob request; other pages match exactly
    return page.back() == '?' ? path.compare (0, page.size(), page) == 0 : path == page;
}

Identity DeviceSimulator::CurrentIdentity() const
{
    auto identity = config.identity;

    if (GetFaults().otherProduct)
    {
        const auto& ownCode = identity.typeCode;
        // Only a serial that starts with the own type code is rewritten: type code "AB", serial
        // "AB123" and other code "CD" give "CD123". An empty own code matches every serial, so the
        // other code is put in front of it.
        if (identity.serial.compare (0, ownCode.size(), ownCode) == 0)
            identity.serial = config.otherTypeCode + identity.serial.substr (ownCode.size());
        identity.typeCode = config.otherTypeCode;
    }

    return identity;
}

std::string DeviceSimulator::Datagram (std::string text, std::size_t oversizedBytes) const
{
    const auto current = GetFaults();

    // Of the datagram faults, zeroByteDatagrams wins over garbage, and garbage over
    // oversizedDatagrams.
    if (current.zeroByteDatagrams)
        return {};
    if (current.garbage)
        return GarbageBytes (garbageDatagramBytes);
    if (current.oversizedDatagrams)
        return FitToLength (std::move (text), oversizedBytes);

    return text;
}

//==============================================================================
void DeviceSimulator::AnswerDiscovery()
{
    // The second entry is filled in even without a broadcast socket, but listened then keeps poll
    // to the first entry.
    pollfd entries[2] = { { sockets->discovery.Get(), POLLIN, 0 }, { sockets->discoveryBroadcast.Get(), POLLIN, 0 } };
    const nfds_t listened = sockets->hasBroadcast ? 2 : 1;

    // Replies held back by the discovery delay, in the order they fall due; requests that
    // come meanwhile are still heard.
    struct DelayedReply
    {
        std::chrono::steady_clock::time_point due;
        std::string datagram;
        sockaddr_in to;
    };
    std::vector<DelayedReply> delayed;
    // Counted once answered, so a test that sees the count finds the reply waiting
    const auto counted = [this] {
        {
            const std::lock_guard<std::mutex> guard (lock);
            ++discoveryRequests;
        }
        changed.notify_all();
    };
    const auto sendReply = [this, &counted] (const std::string& datagram, const sockaddr_in& to) {
        ::sendto (sockets->discovery.Get(), datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*> (&to), sizeof (to));
        counted();
    };

    while (! stopping)
    {
        const auto now = std::chrono::steady_clock::now();
        // delayed stays sorted by due time, so only the front needs checking.
        while (! delayed.empty() && delayed.front().due <= now)
        {
            sendReply (delayed.front().datagram, delayed.front().to);
            delayed.erase (delayed.begin());
        }

        auto waitMs = pollStepMs;
        // Rounding up keeps poll asleep until the next reply is due, and never past one step.
        if (! delayed.empty())
            waitMs = std::min (waitMs, (int) std::chrono::ceil<std::chrono::milliseconds> (delayed.front().due - now).count());
        if (::poll (entries, listened, waitMs) <= 0)
            continue;

        for (nfds_t i = 0; i < listened; ++i)
        {
            if ((entries[i].revents & POLLIN) == 0)
                continue;

            char buffer[2048];
            sockaddr_in sender {};
            socklen_t length = sizeof (sender);
            const auto received = ::recvfrom (entries[i].fd, buffer, sizeof (buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&sender), &length);

            // Anything but the exact discovery bytes, with nothing after them, is ignored and not
            // counted.
            if (received != ssize_t (discoveryRequest.size()) || discoveryRequest.compare (0, discoveryRequest.size(), buffer, discoveryRequest.size()) != 0)
                continue;

            // The reply goes to the one who asked, from the device's own address
            const auto current = GetFaults();
            // An ignored request is counted at once so a test still sees it arrive; an answered
            // one is counted when sent, a delayed one at its due time.
            if (! current.ignoreDiscovery)
            {
                auto reply = Datagram (DiscoveryReply (CurrentIdentity()), oversizedReplyBytes);
                if (current.discoveryDelayMs > 0)
                {
                    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds (current.discoveryDelayMs);
                    // Inserting before the first later reply keeps the list sorted and leaves
                    // equal due times in arrival order.
                    const auto at = std::find_if (delayed.begin(), delayed.end(), [due] (const auto& other) { return other.due > due; });
                    delayed.insert (at, { due, std::move (reply), sender });
                }
                else
                    sendReply (reply, sender);
            }
            else
                counted();
        }
    }
}

void DeviceSimulator::StreamReports()
{
    const auto target = Endpoint (sockets->reportHost, config.reportPort);

    // WaitForStop serves as the interval timer and ends the loop on a stop; with sendReports off
    // the thread only waits out the intervals.
    while (! WaitForStop (config.reportIntervalMs))
    {
        if (! config.sendReports)
            continue;

        // Nobody may be listening between two of the plug-in's polls: a lost report is normal
        const auto datagram = Datagram (CurrentReport(), oversizedReportBytes);
        ::sendto (sockets->report.Get(), datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*> (&target), sizeof (target));
    }
}
} // namespace DeviceSim
