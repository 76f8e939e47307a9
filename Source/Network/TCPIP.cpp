/*
 * Speaks plain HTTP GET to the device over a fresh TCP connection per call: GetSite builds the
 * request, connects, sends every byte, collects the answer until the device closes and files it
 * under the calling thread. Each request and probe lists its socket in a process-wide in-flight
 * list while it lives, so AbortRequestsOf can flag and shut down the sockets of one GlobalData
 * from another thread. Three locks keep shared state apart: the in-flight lock for that list,
 * ipLock for the address and answersLock for the per-thread answers.
 */
#include "TCPIP.h"

#include "AnswerCollector.h"
#include "Core/GlobalData.h"
#include "Core/SafeAndLoad.h"
#include "Core/WriteLog.h"
#include "Platform/IPv4Address.h"
#include "Platform/SocketHandle.h"
#include "Platform/StreamSocket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
const char* const source = "TCP & IP";

// The requests and probes under way, by the instance they belong to, so that closing the
// instance can end their waits at once (every client of one instance shares its GlobalData).
struct InFlight
{
    const GlobalData* owner;
    const Platform::StreamSocket* socket;
    bool* aborted;
};
// Never destroyed: a detached worker may still be in a probe when the process exits.
std::mutex& InFlightLock()
{
    static auto& lock = *new std::mutex();
    return lock;
}

std::vector<InFlight>& InFlightList()
{
    static auto& list = *new std::vector<InFlight>();
    return list;
}

// Registers a socket for as long as it lives; declared after the socket, so it is gone
// before the socket closes and no one can shut down a reused descriptor.
class InFlightRequest
{
public:
    // Stores the address of its own aborted flag, which doubles as the entry's unique key; the
    // object is a const local that never moves, so the pointer stays valid until the destructor
    // removes the entry.
    InFlightRequest (const GlobalData& owner, const Platform::StreamSocket& socket)
    {
        const std::lock_guard<std::mutex> lock (InFlightLock());
        InFlightList().push_back ({ &owner, &socket, &aborted });
    }

    ~InFlightRequest()
    {
        const std::lock_guard<std::mutex> lock (InFlightLock());
        auto& list = InFlightList();
        // Removes only this object's entry by matching its flag address; other requests of the
        // same owner stay listed.
        list.erase (std::remove_if (list.begin(), list.end(), [this] (const InFlight& entry) { return entry.aborted == &aborted; }), list.end());
    }

    bool WasAborted() const
    {
        const std::lock_guard<std::mutex> lock (InFlightLock());
        // Read under the list lock because AbortRequestsOf sets the flag from another thread while
        // holding it.
        return aborted;
    }

private:
    bool aborted = false;
};

// Time left until the deadline, clamped at zero: a deadline 300 ms in the past gives 0 rather than
// -300, so no socket call gets a negative wait.
int RemainingMs (std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
    return (int) std::max<long long> (0, left);
}
} // namespace

TCPIP::TCPIP (std::shared_ptr<SafeAndLoad> settingsToUse,
              std::shared_ptr<GlobalData> globalDataToUse,
              std::shared_ptr<const ProductProfile> profileToUse)
    : settings (std::move (settingsToUse)),
      globalData (std::move (globalDataToUse)),
      profile (std::move (profileToUse))
{
}

std::string TCPIP::RequestText (const std::string& page) const
{
    std::ostringstream request;
    // The address is read while building, so a concurrent SetIp only affects requests built
    // afterwards; Connection: close asks the device to end the connection after answering, which
    // is what ReceiveAnswer waits for.
    request << "GET"
            << " " << page << " "
            << "HTTP/1.1\r\nHost:" << GetIp() << "\r\nContent-Length:0\r\nConnection: close\r\n\r\n";
    return request.str();
}

int TCPIP::Fail (int result, int code, const char* message, int line)
{
    WriteLog (code, juce::CharPointer_UTF8 (message), source, line, profile->productName);
    return result;
}

int TCPIP::GetSite (const std::string& page, bool bulk)
{
    if (page.empty())
        return Fail (emptyPage, 202, "Es wurde keine aufzurufende Seite angegeben", __LINE__);

    const auto request = RequestText (page);

    if (! Platform::SocketHandle::StartLibrary())
        return Fail (libraryFailed, 203, "Fehler beim Zugriff auf die WinSockLibary", __LINE__);

    Platform::StreamSocket socket;
    if (! socket.IsValid())
        return Fail (socketFailed, 204, "Fehler beim Socket zugriff", __LINE__);
    const InFlightRequest underWay (*globalData, socket);

    const auto address = Platform::ParseIPv4 (GetIp());
    // A missing address, a failed or timed-out connect and an abort during the connect all end as
    // connectFailed; checking WasAborted after a good connect keeps an aborted request from
    // sending.
    if (! address || socket.Connect ({ *address, (std::uint16_t) port }, connectTimeoutMs) != Platform::ConnectResult::connected || underWay.WasAborted())
        return Fail (connectFailed, 205, "Fehler beim Verbinden auf den Socket", __LINE__);

    if (SendAll (socket, request.data(), (int) request.size()) < 0)
        return Fail (sendFailed, 206, "Fehler beim Senden der Abfrage, f\xc3\xbcr Details bitte in SendAll Log schauen", __LINE__);

    // An answer cut short because the instance closed is no answer.
    std::string answer;
    if (! ReceiveAnswer (socket, bulk, answer) || underWay.WasAborted())
    {
        // Byte-wise requests log an extra entry (230) first; both modes return receiveFailed
        // without touching the stored answer.
        if (! bulk)
            Fail (receiveFailed, 230, "Fehler beim Downloaden des Images", __LINE__);
        return Fail (receiveFailed, 207, "Fehler in der GetLine Abfrage, f\xc3\xbcr Details siehe bitte im GetLine Log", __LINE__);
    }

    SetResponse (std::move (answer));
    return success;
}

int TCPIP::SendAll (Platform::StreamSocket& socket, const char* data, int length)
{
    if (data == nullptr || length == 0)
        return Fail (-1, 240, "Send String ist leer", __LINE__);
    if (length < 0)
        return Fail (-2, 241, "Keine groe\xc3\x9f"
                              "en Angabe vom Send String",
                     __LINE__);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (answerTimeoutMs);
    // Send may take fewer bytes than asked, so the loop advances by what went out; all rounds
    // share one deadline, bounding the whole send by answerTimeoutMs rather than each chunk. Any
    // non-ok status returns -3 without a log entry here.
    for (int sent = 0; sent < length;)
    {
        const auto result = socket.Send (data + sent, (size_t) (length - sent), RemainingMs (deadline));
        if (result.status != Platform::IoStatus::ok)
            return -3;
        sent += (int) result.sizeBytes;
    }
    return 1;
}

bool TCPIP::ReceiveAnswer (Platform::StreamSocket& socket, bool bulk, std::string& answer)
{
    // Both modes read until the device closes the connection: an answer may come
    // in several segments, and the serial or the MAC may sit in a later one.
    // A bulk answer must bring at least one byte.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (answerTimeoutMs);
    // The second argument is true in byte-wise mode, which lets a zero-byte answer count as
    // complete.
    AnswerCollector collector (maxAnswerBytes, ! bulk);
    char buffer[4096];

    while (collector.GetState() == AnswerCollector::State::collecting)
    {
        // Each receive gets only the time left, so many small segments cannot stretch the total
        // wait past answerTimeoutMs.
        const auto result = socket.Receive (buffer, sizeof (buffer), RemainingMs (deadline));
        if (result.status == Platform::IoStatus::closed)
            collector.Close();
        else if (result.status == Platform::IoStatus::ok)
            collector.Take (buffer, result.sizeBytes);
        else
            collector.Fail();
    }

    // The text is handed out even when incomplete; only the complete state reports success.
    answer = collector.TakeAnswer();
    return collector.GetState() == AnswerCollector::State::complete;
}

std::string TCPIP::GetResponse() const
{
    const std::lock_guard<std::mutex> guard (answersLock);
    const auto found = FindAnswer (std::this_thread::get_id());
    return found != answers.end() ? found->second : std::string();
}

void TCPIP::SetResponse (std::string response)
{
    const std::lock_guard<std::mutex> guard (answersLock);
    const auto thread = std::this_thread::get_id();
    // Each thread keeps at most one entry: its old one is dropped and the new one appended, so the
    // list stays oldest first and a 17th distinct thread evicts the one that answered longest ago.
    const auto found = FindAnswer (thread);
    if (found != answers.end())
        answers.erase (found);
    answers.emplace_back (thread, std::move (response));
    if (answers.size() > answeringThreads)
        answers.erase (answers.begin());
}

std::vector<std::pair<std::thread::id, std::string>>::const_iterator TCPIP::FindAnswer (std::thread::id thread) const
{
    return std::find_if (answers.begin(), answers.end(), [thread] (const auto& answer) { return answer.first == thread; });
}

int TCPIP::CheckReachable()
{
    if (! Platform::SocketHandle::StartLibrary())
        return 0;

    Platform::StreamSocket socket;
    const auto address = Platform::ParseIPv4 (GetIp());
    if (! socket.IsValid() || ! address)
        return 0;

    const InFlightRequest underWay (*globalData, socket);
    const auto connected = socket.Connect ({ *address, (std::uint16_t) port }, probeTimeoutMs) == Platform::ConnectResult::connected;
    return connected && ! underWay.WasAborted() ? 1 : 0;
}

void TCPIP::AbortRequestsOf (const GlobalData& owner)
{
    // Shuts down while holding the list lock: an InFlightRequest leaves the list under the same
    // lock before its socket closes, so every socket reached here is still open. The flag lets the
    // waiting thread tell an abort from an ordinary close or error.
    const std::lock_guard<std::mutex> lock (InFlightLock());
    for (const auto& entry : InFlightList())
    {
        if (entry.owner != &owner)
            continue;
        *entry.aborted = true;
        entry.socket->ShutDown();
    }
}

void TCPIP::SetIp (const std::string& newIp)
{
    // pleaseExit is checked before each step, so shut-down can stop between saving the file,
    // recording the instance address and switching the live address.
    if (globalData->pleaseExit)
        return;
    settings->SafeFiles (1, "IP", newIp);

    if (globalData->pleaseExit)
        return;
    globalData->instanceIps.Set (1, newIp);

    if (globalData->pleaseExit)
        return;
    const std::lock_guard<std::mutex> lock (ipLock);
    ip = newIp;
}

void TCPIP::UseIpWithoutSaving (const std::string& candidateIp)
{
    // Changes only the live address the next RequestText uses; the saved file and the instance
    // record stay as they were.
    const std::lock_guard<std::mutex> lock (ipLock);
    ip = candidateIp;
}

std::string TCPIP::GetIp() const
{
    const std::lock_guard<std::mutex> lock (ipLock);
    return ip;
}
