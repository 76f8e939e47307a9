#pragma once

#include "Core/WriteLog.h"
#include "DeviceSimulator.h"
#include "Platform/NetworkInterfaces.h"
#include "Platform/UserFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** Loopback offered as a network adapter with the broadcast address 127.255.255.255, so a
    discovery reaches the simulated devices on 127.0.0.2, 127.0.0.3, ... */
inline Platform::ScopedInterfaceProvider LoopbackAsAdapter()
{
    return Platform::ScopedInterfaceProvider ([] {
        return std::vector<Platform::NetworkInterface> {
            { "lo", Platform::IPv4Address::FromParts (127, 0, 0, 1), Platform::IPv4Address::FromParts (255, 0, 0, 0), true }
        };
    });
}

/** A started simulated device without a report stream. */
inline std::unique_ptr<DeviceSim::DeviceSimulator> StartDevice (const std::string& address,
                                                                const std::string& serial,
                                                                DeviceSim::DeviceFaults faults = {},
                                                                const std::string& name = "Klangwolkendecke")
{
    DeviceSim::DeviceConfig config;
    config.address = address;
    config.identity.serial = serial;
    config.identity.name = name;
    config.faults = faults;
    config.sendReports = false;
    auto device = std::make_unique<DeviceSim::DeviceSimulator> (config);
    EXPECT_TRUE (device->Start()) << device->GetError();
    return device;
}

/** The text of today's log file in a log folder ("" when there is none). */
inline juce::String LogText (const std::string& folder)
{
    return UserFolders::LocalAppData()
        .getChildFile ("Brenkow Tonwerkstatt")
        .getChildFile (juce::String (folder))
        .getChildFile (juce::String (LogFileName()))
        .loadFileAsString();
}
