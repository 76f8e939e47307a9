#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class GlobalData;
class SafeAndLoad;
struct ProductProfile;

namespace Platform
{
class StreamSocket;
}

/** The HTTP client to the device: one GET request per call over a fresh TCP
    connection to port 80, the raw answer kept for the caller to search, a
    reachability probe, and the one place where a new device address is taken over.

    Threads: the editor, the instance's device connection, the search and firmware
    workers all use one object at once. Each caller gets the answer to its own last successful
    request (GetResponse is per calling thread); the address is guarded. Every wait
    has a time limit, so no caller can hang on a silent device. */
class TCPIP
{
public:
    enum Result
    {
        success = 1,
        emptyPage = -3,
        libraryFailed = -4,
        socketFailed = -5,
        connectFailed = -6,
        sendFailed = -7,
        receiveFailed = -8
    };

    static constexpr int port = 80;
    static constexpr int connectTimeoutMs = 2000;
    static constexpr int answerTimeoutMs = 5000;
    static constexpr int probeTimeoutMs = 5000;
    static constexpr size_t maxAnswerBytes = 524287;

    TCPIP (std::shared_ptr<SafeAndLoad> settingsToUse,
           std::shared_ptr<GlobalData> globalDataToUse,
           std::shared_ptr<const ProductProfile> profileToUse);

    /** Sends "GET <page>" to the device and reads the answer until the device
        closes the connection (at most answerTimeoutMs, maxAnswerBytes). In bulk mode
        an answer without a byte is a failure; byte-wise mode takes an empty answer.
        Returns success or a negative Result (logged); a failure keeps the caller's
        previous answer. Any thread; blocks up to connect + answer time limits. */
    int GetSite (const std::string& page, bool bulk);

    /** The answer to the calling thread's last successful GetSite on this object
        (empty when there was none). Any thread. */
    std::string GetResponse() const;

    /** Replaces the calling thread's answer. Any thread. */
    void SetResponse (std::string response);

    /** 1 when the device accepts a connection on port 80 within probeTimeoutMs,
        0 when it refuses, stays silent or has no usable address. Any thread. */
    int CheckReachable();

    /** Takes over a new device address: saves "IP.txt", records it as instance 1's
        device and then uses it; each step is skipped once shut-down has begun.
        Any thread. */
    void SetIp (const std::string& newIp);
    std::string GetIp() const;

    /** Sends the following requests to an address without saving or recording it: the
        device search tests its candidates this way and takes over (SetIp) only the one it
        accepts. Any thread. */
    void UseIpWithoutSaving (const std::string& candidateIp);

    /** Ends the waits of every request and probe under way of the instance that owns
        globalData (its client and the device search's candidate client alike): they fail
        at once instead of running into their time limits. Requests started later run as
        usual. Any thread; never waits on the network. */
    static void AbortRequestsOf (const GlobalData& owner);

    /** The exact request text for a page. */
    std::string RequestText (const std::string& page) const;

private:
    //==============================================================================
    /** Sends all bytes; 1, -1 empty data, -2 negative length, -3 send error. */
    int SendAll (Platform::StreamSocket& socket, const char* data, int length);

    /** Reads until the device closes; false on an error, a time-out or an answer
        that is too long. */
    bool ReceiveAnswer (Platform::StreamSocket& socket, bool bulk, std::string& answer);

    int Fail (int result, int code, const char* message, int line);

    std::shared_ptr<SafeAndLoad> settings;
    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<const ProductProfile> profile;

    mutable std::mutex ipLock;
    std::string ip;

    // The last answer of each thread that asked through this object, so overlapping callers
    // never read each other's answer; the threads that asked last, oldest first. Not a
    // thread_local: at thread exit, the runtime of the Windows toolchain (mingw-w64's emulated
    // TLS) frees a thread_local's storage before its destructor runs, so a map there frees
    // its nodes twice and corrupts the heap of the host.
    static constexpr size_t answeringThreads = 16;
    mutable std::mutex answersLock;
    std::vector<std::pair<std::thread::id, std::string>> answers;

    std::vector<std::pair<std::thread::id, std::string>>::const_iterator FindAnswer (std::thread::id thread) const;
};
