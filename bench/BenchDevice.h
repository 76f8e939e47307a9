#pragma once

// The simulated devices of the benchmarks and the take-over of one by a processor, as a
// finished search does it. Any thread but the message thread (Connect waits for it).

#include "DeviceSimulator.h"
#include "Plugin/PluginProcessor.h"
#include "TestSupport.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>
#include <string>

namespace BenchDevice
{
constexpr int firstReportPort = 5000;
constexpr int connectWaitMs = 30000;

inline std::string Address (int index)
{
    return "127.0.0." + std::to_string (index + 2);
}

/** Device index (0: 127.0.0.2) streaming its reports to the port its "/info" names;
    null (and a note on stderr) when it could not start. */
inline std::unique_ptr<DeviceSim::DeviceSimulator> StartDevice (int index, bool reports)
{
    DeviceSim::DeviceConfig config;
    config.address = Address (index);
    config.identity.serial = "KWD00000" + std::to_string (index + 2);
    config.reportPort = firstReportPort + index;
    config.sendReports = reports;
    auto device = std::make_unique<DeviceSim::DeviceSimulator> (config);
    if (! device->Start())
    {
        std::fprintf (stderr, "device %s: %s\n", config.address.c_str(), device->GetError().c_str());
        return nullptr;
    }
    return device;
}

#ifdef KWD_DEVICESIM
/** A simulated device in a child process of its own (kwd-devicesim), so that the CPU time
    of this process is the plug-in's alone; the device ends with this object. */
struct DeviceProcess
{
    juce::ChildProcess process;
    ~DeviceProcess() { process.kill(); }
};

/** Device index (0: 127.0.0.2) streaming its reports in a child process; null when it
    could not start. */
inline std::unique_ptr<DeviceProcess> StartDeviceProcess (int index)
{
    auto device = std::make_unique<DeviceProcess>();
    const juce::StringArray arguments { KWD_DEVICESIM, "--quiet", "--address", Address (index), "--serial", "KWD00000" + juce::String (index + 2), "--report-port", juce::String (firstReportPort + index) };
    if (! device->process.start (arguments, 0))
        return nullptr;
    return device;
}
#endif

/** Makes the processor take over a device's address, as a finished search does, and waits
    for its first report. */
inline bool Connect (KlangwolkendeckeProcessor& processor, const std::string& address)
{
    auto& data = processor.GetGlobalData();
    onMessageThread ([&] {
        data.SetIp (address);
        data.newIpRequest.Raise();
        data.SetConnected();
    });
    return waitUntil ([&] { return processor.IsReportReceived(); }, connectWaitMs);
}
} // namespace BenchDevice
