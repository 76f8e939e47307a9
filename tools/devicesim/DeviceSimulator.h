#pragma once

#include "DeviceConfig.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/*
    The simulated Klangwolkendecke device, for tests and for trying the plug-in by hand.

    It speaks the device's side of every exchange on the real ports, at its own address (in
    tests a loopback address such as 127.0.0.2 inside a private network namespace; several
    devices can run side by side on 127.0.0.2, 127.0.0.3, ...):

    - Discovery, UDP port 4029: listens on its own address and on the broadcast address of
      its network (127.255.255.255 on loopback). The exact 17-byte datagram "Ciao Mac ist hier"
      is answered, from its own address, port 4029, to the sender's address and port, with
          {SNR: "KWD0012345", type: "KWD", dname: "Klangwolkendecke"}
      whose first quoted value after the first colon (the serial) is the name the plug-in keeps.
      Any other datagram is ignored.

    - HTTP, TCP port 80, one request per connection, closed after the answer. Every answer is
      "HTTP/1.1 <status>", "Content-Type", "Content-Length" and "Connection: close" headers and
      a body, sent with one send call (so a single receive gets it whole):
      "/dinfo"   {SNR: "<serial>", dname: "<name>", type: "<type code>", FWVer: "<x.y.zzz>",
                 mac: "<aa:bb:cc:dd:ee:ff>"} padded with blanks so the whole answer is at least
                 256 bytes (the plug-in refuses fewer than 200). Each value stands one blank and
                 one quote after its key, which puts it where the plug-in's fixed-offset readers
                 look: serial 7 after "{SNR: ", name 8 after "dname:", version 8 after "FWVer: ",
                 MAC 6 after "mac:".
      "/info"    the report (below) with a last field "port": <report port>, so the number
                 stands 7 characters after "port".
      "/knob?"   id/value pairs ("/knob?2/153/4/10", trailing "/" allowed). Every request is
                 recorded; each pair with a known id (0 to 9) is applied: the value is cut to an
                 integer, held inside the row's range, and the row's moved flag is cleared. The
                 answer body is "OK".
      anything else: a "404 Not Found" page holding "Error 404".

    - Report stream: every reportIntervalMs one UDP datagram from its own address to the
      configured plug-in host and report port (never elsewhere), text:
          {"knobs":[[v, max, min, 0, moved],[...],...10 rows...],"levels":[[a,b],...64 pairs...],"clip":0}
      Row r is device knob id r: 0 the lamp, 1 to 6 the knobs, 9 the screen brightness.

    Faults (DeviceFaults) can be switched per device at any time; SetFaults returns once they
    are in effect. The HTTP faults (slow, never closing, not found, length, segments, garbage
    answers) apply to every page, or only to faultPage when that is set; the others apply to
    whatever they touch.

    Everything is bounded: Stop() (and the destructor) ends every loop within about 50 ms, ends
    slow and never-closing connections, closes every socket and joins every thread. Unless told
    otherwise the device only runs on loopback addresses.

    Thread safety: Start and Stop belong to the thread that owns the device; every other public
    member may be called from any thread, also while the device serves.
*/
namespace DeviceSim
{
//==============================================================================
class DeviceSimulator
{
public:
    explicit DeviceSimulator (DeviceConfig configToUse);
    ~DeviceSimulator();

    DeviceSimulator (const DeviceSimulator&) = delete;
    DeviceSimulator& operator= (const DeviceSimulator&) = delete;

    /** Opens the device's sockets and starts serving. Returns false (see GetError) when an
        address is not allowed or a port cannot be bound; then nothing runs. */
    bool Start();

    /** Stops serving, ends every connection and joins every thread. Safe to call twice. */
    void Stop();

    /** Why Start failed (empty when it did not). */
    std::string GetError() const;
    const DeviceConfig& GetConfig() const { return config; }

    /** Switches faults; returns once the new listener state (silent, refusing) is in place. */
    void SetFaults (const DeviceFaults& newFaults);
    DeviceFaults GetFaults() const;

    /** Turns a knob on the hardware: sets the row's value (held in its range) and its moved flag. */
    void TurnKnob (int id, int value);
    /** The device's knob row id (0 to 9) as it is now; an empty row for other ids. */
    KnobRow GetRow (int id) const;

    /** The report the device would send now. */
    std::string CurrentReport() const;

    /** Copies of what the device received so far, in arrival order: every HTTP request, the
        "/knob?" requests among them (also those it did not apply), and the number of exact
        discovery requests. */
    std::vector<HttpRequest> GetRequests() const;
    std::vector<KnobRequest> GetKnobRequests() const;
    int GetDiscoveryRequestCount() const;

    /** Wait (at most timeoutMs) until at least count requests, "/knob?" requests or discovery
        requests arrived; false when the time ran out. A discovery request is counted once its
        reply has been sent, a "/knob?" request once its values are applied. */
    bool WaitForRequests (std::size_t count, int timeoutMs) const;
    bool WaitForKnobRequests (std::size_t count, int timeoutMs) const;
    bool WaitForDiscoveryRequests (int count, int timeoutMs) const;

private:
    struct Sockets;
    struct Connection;

    void ServeHttp();
    void HandleConnection (int fd, std::string peer);
    void AnswerDiscovery();
    void StreamReports();

    bool ReadRequest (int fd, std::string& raw);
    std::string AnswerFor (const std::string& path, const DeviceFaults& current, bool withFaults) const;
    void SendAnswer (int fd, const std::string& answer, int segments);
    void ApplyKnobs (const std::vector<KnobSetting>& settings);

    void ReapConnections (bool all);
    bool UpdateListener();
    bool WaitUntil (const std::function<bool()>& condition, int timeoutMs) const;
    bool WaitForStop (int ms);
    void WaitUntilStopped();
    bool FaultsApplyTo (const std::string& path) const;
    Identity CurrentIdentity() const;
    std::string Datagram (std::string text, std::size_t oversizedBytes) const;
    bool Fail (const std::string& text);

    const DeviceConfig config;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    DeviceFaults faults;
    KnobRows rows;
    LevelPair levels;
    std::vector<HttpRequest> requests;
    std::vector<KnobRequest> knobRequests;
    int discoveryRequests = 0;
    std::string error;
    int listenerWanted = 0;
    int listenerDone = 0;

    std::atomic<bool> stopping { false };
    std::unique_ptr<Sockets> sockets;
    std::mutex connectionsLock;
    std::vector<std::unique_ptr<Connection>> connections;
    std::thread httpThread, discoveryThread, reportThread;
};
} // namespace DeviceSim
