#pragma once

#include "Core/GlobalData.h"
#include "Core/SafeAndLoad.h"
#include "Network/TCPIP.h"
#include "Core/WriteLog.h"
#include "LoopbackAdapter.h"
#include "Network/Broadcast.h"
#include "Platform/UserFolders.h"
#include "SimulatedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** A started simulated device without a report stream. */
inline std::unique_ptr<SimulatedDevice> StartDevice (const std::string& address,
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
    auto device = std::make_unique<SimulatedDevice> (config);
    EXPECT_TRUE (device->Start()) << device->GetError();
    return device;
}

/** Whether the device was asked for the page (a request path such as "/dinfo"). */
inline bool Asked (SimulatedDevice& device, const std::string& page)
{
    for (const auto& request : device.GetRequests())
        if (request.path == page)
            return true;
    return false;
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

/** An instance's objects as the processor makes them, without the processor. */
struct InstanceParts
{
    std::shared_ptr<const ProductProfile> profile = std::make_shared<KlangwolkendeckeProfile>();
    std::shared_ptr<GlobalData> data = std::make_shared<GlobalData> (profile);
    std::shared_ptr<SafeAndLoad> settings = std::make_shared<SafeAndLoad> (data.get(), profile.get());
    std::shared_ptr<TCPIP> tcpip = std::make_shared<TCPIP> (settings, data, profile);
    std::shared_ptr<Broadcast> broadcast = std::make_shared<Broadcast> (profile->typeCode, data);
};

/** The settings file "IP.txt" of an instance number (1: the master's folder). */
inline juce::File AddressFileOf (int instance)
{
    const auto profile = std::make_shared<KlangwolkendeckeProfile>();
    GlobalData data (profile);
    data.isMaster = instance == 1;
    data.instanceNumber = instance;
    return SafeAndLoad (&data, profile.get()).SettingsFolder().getChildFile ("IP.txt");
}

/** Saves a device address as the instance with that number would. */
inline void SaveAddressOf (int instance, const std::string& address)
{
    const auto file = AddressFileOf (instance);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (address));
}

inline std::string SavedAddressOf (int instance)
{
    return AddressFileOf (instance).loadFileAsString().toStdString();
}
