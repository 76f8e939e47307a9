// kwd-devicesim: runs one or more simulated devices until interrupted. Run it only inside a
// private network namespace (see README.md).

#include "DeviceSimulator.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace DeviceSim;

namespace
{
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
                           split=N, garbage, other-product, oversized, zero-byte,
                           zero-levels, ignore-discovery, page=PATH (faults only on PATH)
  --allow-non-loopback     addresses outside 127.0.0.0/8 (only inside a test namespace)
  --quiet                  do not print the requests
)";

struct Options
{
    DeviceConfig config;
    int count = 1;
    bool quiet = false;
    std::vector<std::pair<int, int>> turns;
};

std::vector<int> Numbers (const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream stream (text);
    std::string part;
    while (std::getline (stream, part, ','))
        numbers.push_back (std::atoi (part.c_str()));
    return numbers;
}

std::pair<std::string, std::string> SplitAt (const std::string& text, char separator)
{
    const auto at = text.find (separator);
    return at == std::string::npos ? std::make_pair (text, std::string()) : std::make_pair (text.substr (0, at), text.substr (at + 1));
}

bool ApplyFault (DeviceFaults& faults, const std::string& argument)
{
    const auto [name, value] = SplitAt (argument, '=');
    const int number = std::atoi (value.c_str());
    const std::map<std::string, bool*> switches {
        { "silent", &faults.silent },
        { "refusing", &faults.refusing },
        { "never-close", &faults.neverClose },
        { "not-found", &faults.notFound },
        { "garbage", &faults.garbage },
        { "other-product", &faults.otherProduct },
        { "oversized", &faults.oversizedDatagrams },
        { "zero-byte", &faults.zeroByteDatagrams },
        { "zero-levels", &faults.zeroLevels },
        { "ignore-discovery", &faults.ignoreDiscovery },
    };

    if (const auto found = switches.find (name); found != switches.end())
        *found->second = true;
    else if (name == "slow")
        faults.slowAnswerMs = number;
    else if (name == "length")
        faults.answerLengthBytes = number;
    else if (name == "split")
        faults.answerSegments = number;
    else if (name == "page")
        faults.faultPage = value;
    else
        return false;

    return true;
}

bool ApplyKnob (KnobRows& rows, const std::string& argument)
{
    const auto [idText, valuesText] = SplitAt (argument, '=');
    const int id = std::atoi (idText.c_str());
    const auto values = Numbers (valuesText);
    if (id < 0 || id >= int (rows.size()) || values.size() != 3)
        return false;

    rows[std::size_t (id)] = { values[0], values[1], values[2], 0, false };
    return true;
}

bool ParseOptions (int argc, char** argv, Options& options)
{
    auto& config = options.config;
    const std::map<std::string, std::string*> texts {
        { "--address", &config.address },
        { "--broadcast", &config.broadcastAddress },
        { "--serial", &config.identity.serial },
        { "--name", &config.identity.name },
        { "--type-code", &config.identity.typeCode },
        { "--firmware", &config.identity.firmwareVersion },
        { "--mac", &config.identity.mac },
        { "--report-host", &config.reportHost },
    };
    const std::map<std::string, int*> numbers {
        { "--count", &options.count },
        { "--report-port", &config.reportPort },
        { "--report-interval-ms", &config.reportIntervalMs },
        { "--http-port", &config.httpPort },
        { "--discovery-port", &config.discoveryPort },
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];

        if (option == "--no-reports")
            config.sendReports = false;
        else if (option == "--allow-non-loopback")
            config.loopbackOnly = false;
        else if (option == "--quiet")
            options.quiet = true;
        else if (i + 1 >= argc)
            return false;
        else if (const auto text = texts.find (option); text != texts.end())
            *text->second = argv[++i];
        else if (const auto number = numbers.find (option); number != numbers.end())
            *number->second = std::atoi (argv[++i]);
        else if (option == "--fault")
        {
            if (! ApplyFault (config.faults, argv[++i]))
                return false;
        }
        else if (option == "--knob")
        {
            if (! ApplyKnob (config.rows, argv[++i]))
                return false;
        }
        else if (option == "--turn")
        {
            const auto [id, value] = SplitAt (argv[++i], '=');
            if (id.empty() || value.empty())
                return false;
            options.turns.emplace_back (std::atoi (id.c_str()), std::atoi (value.c_str()));
        }
        else if (option == "--levels")
        {
            const auto values = Numbers (argv[++i]);
            if (values.size() != 2)
                return false;
            config.levels = { values[0], values[1] };
        }
        else
            return false;
    }

    return options.count >= 1 && options.count <= 250;
}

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
    const auto digits = serial.find_last_not_of ("0123456789") + 1;
    if (index > 0 && digits < serial.size())
    {
        const auto width = serial.size() - digits;
        auto number = std::to_string (std::stoull (serial.substr (digits)) + std::uint64_t (index));
        number.insert (0, number.size() < width ? width - number.size() : 0, '0');
        serial = serial.substr (0, digits) + number;
    }

    return config;
}

void PrintNewRequests (const DeviceSimulator& device, std::size_t& printed)
{
    const auto requests = device.GetRequests();
    for (; printed < requests.size(); ++printed)
        std::cout << device.GetConfig().address << " <- " << requests[printed].peer << " GET " << requests[printed].path << std::endl;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! ParseOptions (argc, argv, options))
    {
        std::cerr << usage;
        return 2;
    }

    // Signals are taken by sigtimedwait below, never by a device thread
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    std::vector<std::unique_ptr<DeviceSimulator>> devices;
    for (int i = 0; i < options.count; ++i)
    {
        devices.push_back (std::make_unique<DeviceSimulator> (NthDevice (options.config, i)));
        auto& device = *devices.back();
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

    while (sigtimedwait (&signals, nullptr, &step) < 0)
        if (! options.quiet)
            for (std::size_t i = 0; i < devices.size(); ++i)
                PrintNewRequests (*devices[i], printed[i]);

    devices.clear();
    return 0;
}
