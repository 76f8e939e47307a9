#pragma once

#include "DeviceConfig.h"

#include <string>
#include <utility>
#include <vector>

namespace DeviceSim
{
/** The command line of kwd-devicesim, read into what it runs. */
struct DeviceOptions
{
    DeviceConfig config;
    int count = 1;
    bool quiet = false;
    int controlPort = 0; // > 0: run one device, led by the test listening on 127.0.0.1 at this port
    std::vector<std::pair<int, int>> turns;
};

/** Reads the arguments (without the program name); false when one is unknown or malformed. */
bool ParseOptions (const std::vector<std::string>& arguments, DeviceOptions& options);

/** Switches on the fault an argument of "--fault" names ("slow=300", "never-close", ...). */
bool ApplyFault (DeviceFaults& faults, const std::string& argument);

/** The "--fault" arguments that give exactly these faults. */
std::vector<std::string> FaultArguments (const DeviceFaults& faults);

/** The arguments that start one device with this configuration (the other product's type
    code has no option: it stays the default). */
std::vector<std::string> ArgumentsFor (const DeviceConfig& config);
} // namespace DeviceSim
