/*
 * Turns a device simulator's command line into DeviceOptions and turns a DeviceConfig back into
 * arguments that rebuild it. Text, number and fault options sit in name tables of accessors and
 * member pointers, so parsing writes through the same entry that ArgumentsFor and FaultArguments
 * read. ParseOptions walks the arguments, letting ParseOption move the index past any value it
 * consumes, then checks the device count against a limit that depends on the control port.
 */
#include "DeviceOptions.h"

#include <cstdlib>
#include <sstream>

namespace DeviceSim
{
namespace
{
// One table per kind of option, read by the parser and by ArgumentsFor alike, so that the
// two never disagree about a name.
using TextField = std::string& (*) (DeviceConfig&);
using NumberField = int& (*) (DeviceConfig&);

const std::vector<std::pair<std::string, TextField>> textOptions {
    { "--address", [] (DeviceConfig& c) -> std::string& { return c.address; } },
    { "--broadcast", [] (DeviceConfig& c) -> std::string& { return c.broadcastAddress; } },
    { "--serial", [] (DeviceConfig& c) -> std::string& { return c.identity.serial; } },
    { "--name", [] (DeviceConfig& c) -> std::string& { return c.identity.name; } },
    { "--type-code", [] (DeviceConfig& c) -> std::string& { return c.identity.typeCode; } },
    { "--firmware", [] (DeviceConfig& c) -> std::string& { return c.identity.firmwareVersion; } },
    { "--mac", [] (DeviceConfig& c) -> std::string& { return c.identity.mac; } },
    { "--report-host", [] (DeviceConfig& c) -> std::string& { return c.reportHost; } },
};

const std::vector<std::pair<std::string, NumberField>> numberOptions {
    { "--report-port", [] (DeviceConfig& c) -> int& { return c.reportPort; } },
    { "--report-interval-ms", [] (DeviceConfig& c) -> int& { return c.reportIntervalMs; } },
    { "--http-port", [] (DeviceConfig& c) -> int& { return c.httpPort; } },
    { "--discovery-port", [] (DeviceConfig& c) -> int& { return c.discoveryPort; } },
};

// Fault names without a number: naming one sets the member to true, and FaultArguments writes each
// set one back as its bare name.
const std::vector<std::pair<std::string, bool DeviceFaults::*>> faultSwitches {
    { "silent", &DeviceFaults::silent },
    { "refusing", &DeviceFaults::refusing },
    { "never-close", &DeviceFaults::neverClose },
    { "not-found", &DeviceFaults::notFound },
    { "garbage", &DeviceFaults::garbage },
    { "other-product", &DeviceFaults::otherProduct },
    { "no-serial-field", &DeviceFaults::noSerialField },
    { "oversized", &DeviceFaults::oversizedDatagrams },
    { "zero-byte", &DeviceFaults::zeroByteDatagrams },
    { "zero-levels", &DeviceFaults::zeroLevels },
    { "ignore-discovery", &DeviceFaults::ignoreDiscovery },
};

// Fault names that take a number after '=', as in "slow=300".
const std::vector<std::pair<std::string, int DeviceFaults::*>> faultNumbers {
    { "slow", &DeviceFaults::slowAnswerMs },
    { "length", &DeviceFaults::answerLengthBytes },
    { "split", &DeviceFaults::answerSegments },
    { "discovery-delay", &DeviceFaults::discoveryDelayMs },
};

// Linear search that returns end() when no name matches, so callers must compare before
// dereferencing; with a repeated name the first entry wins.
template <typename Table>
auto Find (const Table& table, const std::string& name)
{
    auto entry = table.begin();
    while (entry != table.end() && entry->first != name)
        ++entry;
    return entry;
}

// Each comma-separated part goes through atoi, so "1,,2" gives {1, 0, 2}, a non-numeric part gives
// 0, and empty text gives no numbers at all.
std::vector<int> Numbers (const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream stream (text);
    std::string part;
    while (std::getline (stream, part, ','))
        numbers.push_back (std::atoi (part.c_str()));
    return numbers;
}

// Splits at the first separator only: "a=b=c" gives {"a", "b=c"}, and "never-close" gives
// {"never-close", ""}.
std::pair<std::string, std::string> SplitAt (const std::string& text, char separator)
{
    const auto at = text.find (separator);
    return at == std::string::npos ? std::make_pair (text, std::string()) : std::make_pair (text.substr (0, at), text.substr (at + 1));
}

// Reads "id=v0,v1,v2" into the row's first three members in the order ArgumentsFor writes value,
// maximum and minimum, so "--knob 2=50,100,0" fills row 2. A non-numeric id reads as row 0; an id
// outside the rows or a count other than three is rejected.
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

/** Reads the option at arguments[i] and its value, if it takes one; i then stands on the last
    argument read. */
bool ParseOption (const std::vector<std::string>& arguments, std::size_t& i, DeviceOptions& options)
{
    auto& config = options.config;
    const auto& option = arguments[i];

    // The three switches take no value, so they come before the bounds check; every later branch
    // reads arguments[++i], which that check keeps in range, and an unknown last option fails
    // there too.
    if (option == "--no-reports")
        config.sendReports = false;
    else if (option == "--allow-non-loopback")
        config.loopbackOnly = false;
    else if (option == "--quiet")
        options.quiet = true;
    else if (i + 1 >= arguments.size())
        return false;
    else if (const auto text = Find (textOptions, option); text != textOptions.end())
        text->second (config) = arguments[++i];
    else if (const auto number = Find (numberOptions, option); number != numberOptions.end())
        number->second (config) = std::atoi (arguments[++i].c_str());
    else if (option == "--count")
        options.count = std::atoi (arguments[++i].c_str());
    else if (option == "--control")
        options.controlPort = std::atoi (arguments[++i].c_str());
    else if (option == "--fault")
        return ApplyFault (config.faults, arguments[++i]);
    else if (option == "--knob")
        return ApplyKnob (config.rows, arguments[++i]);
    else if (option == "--turn")
    {
        // Both halves must be non-empty, but they go through atoi, so "3=x" records a turn of row
        // 3 to 0; turns are only collected here.
        const auto [id, value] = SplitAt (arguments[++i], '=');
        if (id.empty() || value.empty())
            return false;
        options.turns.emplace_back (std::atoi (id.c_str()), std::atoi (value.c_str()));
    }
    else if (option == "--levels")
    {
        const auto values = Numbers (arguments[++i]);
        if (values.size() != 2)
            return false;
        config.levels = { values[0], values[1] };
    }
    else
        return false;

    return true;
}
} // namespace

// Stops at the first bad option and leaves options partly filled; the loop's ++i steps past the
// last argument ParseOption read.
bool ParseOptions (const std::vector<std::string>& arguments, DeviceOptions& options)
{
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (! ParseOption (arguments, i, options))
            return false;

    // With a control port only a count of 1 passes; otherwise 1 to 250, so "--count 0" or "--count
    // 300" fails after a clean parse.
    const int maximumCount = options.controlPort > 0 ? 1 : 250;
    return options.count >= 1 && options.count <= maximumCount;
}

// A switch name ignores any value, so "silent=0" still sets silent; a number name without '=' gets
// atoi of empty text, which is 0.
bool ApplyFault (DeviceFaults& faults, const std::string& argument)
{
    const auto [name, value] = SplitAt (argument, '=');

    if (const auto flag = Find (faultSwitches, name); flag != faultSwitches.end())
        faults.*(flag->second) = true;
    else if (const auto number = Find (faultNumbers, name); number != faultNumbers.end())
        faults.*(number->second) = std::atoi (value.c_str());
    else if (name == "page")
        faults.faultPage = value;
    else
        return false;

    return true;
}

// Switches appear only when set and numbers only when they differ from a default DeviceFaults:
// slowAnswerMs 300 with nothing else set gives just {"slow=300"}.
std::vector<std::string> FaultArguments (const DeviceFaults& faults)
{
    const DeviceFaults none;
    std::vector<std::string> arguments;
    for (const auto& [name, flag] : faultSwitches)
        if (faults.*flag)
            arguments.push_back (name);
    for (const auto& [name, number] : faultNumbers)
        if (faults.*number != none.*number)
            arguments.push_back (name + "=" + std::to_string (faults.*number));
    if (! faults.faultPage.empty())
        arguments.push_back ("page=" + faults.faultPage);
    return arguments;
}

std::vector<std::string> ArgumentsFor (const DeviceConfig& config)
{
    // The accessors take a non-const DeviceConfig&, so they are called on a copy that is only
    // read.
    auto fields = config;
    std::vector<std::string> arguments;
    for (const auto& [option, field] : textOptions)
        arguments.insert (arguments.end(), { option, field (fields) });
    for (const auto& [option, field] : numberOptions)
        arguments.insert (arguments.end(), { option, std::to_string (field (fields)) });

    // A row whose moved flag is set also gets a "--turn" with its current value, after its
    // "--knob".
    for (std::size_t id = 0; id < config.rows.size(); ++id)
    {
        const auto& row = config.rows[id];
        const auto number = std::to_string (id);
        arguments.insert (arguments.end(), { "--knob", number + "=" + std::to_string (row.value) + "," + std::to_string (row.maximum) + "," + std::to_string (row.minimum) });
        if (row.moved)
            arguments.insert (arguments.end(), { "--turn", number + "=" + std::to_string (row.value) });
    }
    arguments.insert (arguments.end(), { "--levels", std::to_string (config.levels.a) + "," + std::to_string (config.levels.b) });

    for (const auto& fault : FaultArguments (config.faults))
        arguments.insert (arguments.end(), { "--fault", fault });
    // These two flags can only be switched off on the command line, so they are written only when
    // false.
    if (! config.sendReports)
        arguments.push_back ("--no-reports");
    if (! config.loopbackOnly)
        arguments.push_back ("--allow-non-loopback");
    return arguments;
}
} // namespace DeviceSim
