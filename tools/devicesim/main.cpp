// kwd-devicesim: runs one or more simulated devices until interrupted, or one device led by a
// test. Run it only inside a private network namespace (see README.md).

#include "ControlProtocol.h"
#include "DeviceOptions.h"
#include "DeviceSimulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace DeviceSim;

namespace
{
// Printed to standard error when the options cannot be parsed; main then exits with 2.
const char* const usage = R"(usage: kwd-devicesim [options]
  --address A              device address (127.0.0.2)
  --count N                N devices on A, A+1, ..., serials counting up (1)
  --broadcast B            broadcast address also listened on for discovery (127.255.255.255)
  --serial S --name N --type-code T --firmware V --mac M     identity
  --report-host H          the plug-in's host for the report stream (127.0.0.1)
  --report-port P          report port, also named in "/info" (5000)
  --report-interval-ms N   time between reports (10)
  --no-reports             send no report stream
  --http-port N --discovery-port N                           ports (80, 4029)
  --knob ID=VALUE,MAX,MIN  a knob row at start (ids 0 to 9)
  --turn ID=VALUE          a knob turned on the hardware at start
  --levels A,B             the 64 level pairs (500,250)
  --fault NAME[=VALUE]     silent, refusing, slow=MS, never-close, not-found, length=N,
                           split=N, garbage, other-product, no-serial-field, oversized,
                           zero-byte, zero-levels, ignore-discovery, discovery-delay=MS,
                           page=PATH (faults only on PATH)
  --allow-non-loopback     addresses outside 127.0.0.0/8 (only inside a test namespace)
  --quiet                  do not print the requests
  --control PORT           one device, led by a test listening on 127.0.0.1:PORT
                           (see ControlProtocol.h)
)";

/** The configuration of device number index (0 first): address and serial counted up. */
DeviceConfig NthDevice (DeviceConfig config, int index)
{
    in_addr address {};
    if (inet_pton (AF_INET, config.address.c_str(), &address) == 1)
    {
        address.s_addr = htonl (ntohl (address.s_addr) + std::uint32_t (index));
        char text[INET_ADDRSTRLEN] = {};
        config.address = inet_ntop (AF_INET, &address, text, sizeof (text));
    }

    auto& serial = config.identity.serial;
    // digits is the position just after the last non-digit. For an all-digit serial,
    // find_last_not_of returns npos and npos + 1 wraps to 0, so the whole serial counts as the
    // number; an empty serial stays unchanged.
    const auto digits = serial.find_last_not_of ("0123456789") + 1;
    if (index > 0 && digits < serial.size())
    {
        // The trailing number is raised and zero-padded back to its old width: "KWD0012345" with
        // index 2 gives "KWD0012347", while "KWD99" with index 1 gives "KWD100", one digit wider.
        const auto width = serial.size() - digits;
        auto number = std::to_string (std::stoull (serial.substr (digits)) + std::uint64_t (index));
        number.insert (0, number.size() < width ? width - number.size() : 0, '0');
        serial = serial.substr (0, digits) + number;
    }

    return config;
}

// printed holds how many of this device's requests were already printed. Each call prints only the
// later ones and advances it, so every request is printed once.
void PrintNewRequests (const DeviceSimulator& device, std::size_t& printed)
{
    const auto requests = device.GetRequests();
    for (; printed < requests.size(); ++printed)
        std::cout << device.GetConfig().address << " <- " << requests[printed].peer << " GET " << requests[printed].path << std::endl;
}

/** The connection to the test that leads this program (see ControlProtocol.h). */
class ControlLine
{
public:
    // When socket or connect fails, connected stays false and RunControlled gives up before any
    // Read.
    explicit ControlLine (int port)
        : fd (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons (std::uint16_t (port));
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        connected = fd >= 0 && ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    }

    ~ControlLine()
    {
        if (fd >= 0)
            ::close (fd);
    }

    ControlLine (const ControlLine&) = delete;
    ControlLine& operator= (const ControlLine&) = delete;

    bool IsConnected() const { return connected; }

    /** The next line without its "\n"; nothing once the test has gone. */
    std::optional<std::string> Read()
    {
        for (;;)
        {
            // Lines already buffered are served first, so a single recv that holds several
            // commands yields them over several calls.
            if (const auto end = buffer.find ('\n'); end != std::string::npos)
            {
                auto line = buffer.substr (0, end);
                buffer.erase (0, end + 1);
                return line;
            }

            char bytes[4096];
            const auto received = ::recv (fd, bytes, sizeof (bytes), 0);
            // Zero means the test closed its end and negative means an error; either one ends the
            // command loop, and any partial line left in the buffer is dropped.
            if (received <= 0)
                return std::nullopt;
            buffer.append (bytes, std::size_t (received));
        }
    }

    void Write (const std::string& line)
    {
        const auto text = line + "\n";
        // send may take only part of the line, so the rest is sent again. MSG_NOSIGNAL turns a
        // closed peer into an error result instead of SIGPIPE, and the line is then dropped
        // without notice.
        for (std::size_t sent = 0; sent < text.size();)
        {
            const auto result = ::send (fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (result <= 0)
                return;
            sent += std::size_t (result);
        }
    }

private:
    const int fd;
    bool connected = false;
    std::string buffer;
};

/** Answers one command; false for "quit". */
bool Answer (const std::string& line, DeviceSimulator& device, ControlLine& control)
{
    std::istringstream words (line);
    std::string command;
    words >> command;

    if (command == "quit")
        return false;

    if (command == "faults")
    {
        DeviceFaults faults;
        // The faults are built from a default DeviceFaults, not from the device's current ones.
        // One unknown name rejects the whole command and leaves the device untouched.
        for (std::string argument; words >> argument;)
            if (! ApplyFault (faults, argument))
            {
                control.Write ("error unknown fault " + argument);
                return true;
            }
        device.SetFaults (faults);
        control.Write ("ok");
    }
    else if (command == "requests")
    {
        const auto requests = device.GetRequests();
        // The count line comes first so the test knows how many request lines follow.
        control.Write ("requests " + std::to_string (requests.size()));
        for (const auto& request : requests)
            control.Write (Control::FormatRequest (request));
    }
    else if (command == "discovery")
        control.Write (std::to_string (device.GetDiscoveryRequestCount()));
    else if (command == "wait-requests" || command == "wait-discovery")
    {
        // Missing or unreadable numbers leave count and timeout at 0. A negative count for
        // "wait-requests" is raised to 0 because it is then cast to size_t.
        int count = 0, timeoutMs = 0;
        words >> count >> timeoutMs;
        const bool arrived = command == "wait-requests" ? device.WaitForRequests (std::size_t (std::max (count, 0)), timeoutMs)
                                                        : device.WaitForDiscoveryRequests (count, timeoutMs);
        control.Write (arrived ? "yes" : "no");
    }
    else
        control.Write ("error unknown command " + command);

    return true;
}

/** One device, led by a test until it says "quit" or goes. A test process may hold sockets
    without close-on-exec (wine's do): kept here, they would hold the test's ports after the
    test closed them, so every descriptor inherited beyond the standard three is closed first. */
int RunControlled (const DeviceOptions& options)
{
    ::close_range (3, ~0u, 0);

    ControlLine control (options.controlPort);
    if (! control.IsConnected())
    {
        std::cerr << "kwd-devicesim: no test listens on port " << options.controlPort << std::endl;
        return 1;
    }

    DeviceSimulator device (options.config);
    if (! device.Start())
    {
        control.Write ("error " + device.GetError());
        return 1;
    }
    // Hardware turns are applied after Start and before "ready", so they are in place before the
    // test's first command.
    for (const auto& [id, value] : options.turns)
        device.TurnKnob (id, value);
    control.Write ("ready");

    // Commands are answered one at a time until "quit" arrives or the test closes its end.
    for (auto line = control.Read(); line && Answer (*line, device, control); line = control.Read())
    {
    }

    // Every socket of the device is closed before the test learns that this program ended.
    device.Stop();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    DeviceOptions options;
    // argv[0], the program name, is left out of the options.
    if (! ParseOptions ({ argv + 1, argv + argc }, options))
    {
        std::cerr << usage;
        return 2;
    }

    // A control port selects the single led device and skips the signal handling below.
    if (options.controlPort > 0)
        return RunControlled (options);

    // Signals are taken by sigtimedwait below, never by a device thread
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    // Blocked before any device starts, so the threads each device starts inherit the mask and the
    // signals reach only sigtimedwait.
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    std::vector<std::unique_ptr<DeviceSimulator>> devices;
    for (int i = 0; i < options.count; ++i)
    {
        devices.push_back (std::make_unique<DeviceSimulator> (NthDevice (options.config, i)));
        auto& device = *devices.back();
        // Returning here destroys the devices already in the vector, which stops them.
        if (! device.Start())
        {
            std::cerr << "kwd-devicesim: " << device.GetError() << std::endl;
            return 1;
        }

        for (const auto& [id, value] : options.turns)
            device.TurnKnob (id, value);

        std::cout << "device " << device.GetConfig().identity.serial << " at " << device.GetConfig().address
                  << ", reports to " << options.config.reportHost << ":" << options.config.reportPort << std::endl;
    }

    std::vector<std::size_t> printed (devices.size(), 0);
    const timespec step { 0, 100 * 1000 * 1000 };

    // sigtimedwait returns -1 when 100 ms pass without SIGINT or SIGTERM. The loop therefore
    // prints new requests about ten times a second and ends on the first of those signals.
    while (sigtimedwait (&signals, nullptr, &step) < 0)
        if (! options.quiet)
            for (std::size_t i = 0; i < devices.size(); ++i)
                PrintNewRequests (*devices[i], printed[i]);

    // Clearing destroys each device, which stops it and joins its threads before main returns.
    devices.clear();
    return 0;
}
