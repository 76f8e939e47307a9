#pragma once

#include "DeviceConfig.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

/*
    A simulated device run as a program of its own: the Linux kwd-devicesim, started with the
    configuration's options and led through its control connection (ControlProtocol.h). The
    Linux tests and the Windows test programs under wine use it alike; under wine the program
    is started through the system's CreateProcess, which runs a Linux program as it is.

    The program's path comes from the variable KWD_DEVICESIM (scripts/windows-tests sets it),
    else from the build. Start returns once the device serves (its sockets are bound, no fixed
    wait); Stop (and the destructor) once every socket of the device is closed again, so that
    the next device may take the same address at once.

    One thread leads a device at a time (the test's); it may be another than the one that
    started it.
*/
class SimulatedDevice
{
public:
    explicit SimulatedDevice (DeviceSim::DeviceConfig configToUse);
    ~SimulatedDevice();

    SimulatedDevice (const SimulatedDevice&) = delete;
    SimulatedDevice& operator= (const SimulatedDevice&) = delete;

    /** Starts the program and waits until its device serves; false (see GetError) when the
        program could not start or its device not bind its ports. */
    bool Start();
    /** Stops the device and waits until its program has closed every socket. Safe to call twice. */
    void Stop();

    std::string GetError() const { return error; }
    const DeviceSim::DeviceConfig& GetConfig() const { return config; }

    /** Switches faults; returns once they are in effect. */
    void SetFaults (const DeviceSim::DeviceFaults& faults);

    /** What the device received so far, in arrival order: every HTTP request, and the number
        of exact discovery requests. */
    std::vector<DeviceSim::HttpRequest> GetRequests();
    int GetDiscoveryRequestCount();

    /** Wait (at most timeoutMs) until at least count HTTP requests or discovery requests
        arrived; false when the time ran out. */
    bool WaitForRequests (std::size_t count, int timeoutMs);
    bool WaitForDiscoveryRequests (int count, int timeoutMs);

private:
    bool Launch (int controlPort);
    bool Send (const std::string& line);
    std::optional<std::string> Ask (const std::string& command);
    std::optional<std::string> ReadLine (int timeoutMs);
    bool Fail (const std::string& why);

    const DeviceSim::DeviceConfig config;
    std::unique_ptr<juce::StreamingSocket> control;
    std::string received;
    std::string error;
};
