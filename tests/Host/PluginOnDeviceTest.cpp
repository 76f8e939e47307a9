// The built VST3 and VST2 plug-ins in a host, beside a simulated device.
#include "DeviceSimulator.h"
#include "HostPlayer.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

namespace
{
using Format = TestHost::Format;

constexpr int waitMs = 30000; // generous: sanitizer builds on a loaded machine are slow

// The instance's saved device address, as an earlier session left it: the first instance of
// the host (the master) tries it first.
void SaveDeviceAddress (const std::string& address)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke/1/IP.txt");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (address));
}

/** A loaded plug-in whose host plays all the time, as a DAW's audio thread does: JUCE's VST3
    host hands parameter changes to the plug-in in its next processing call. */
class PluginOnDevice : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        // Knobs on no step of the sliders: PreDelay (id 2) at 100 of 0..255.
        auto rows = DeviceSim::DeviceConfig::DefaultRows();
        for (size_t id = 1; id <= 6; ++id)
            rows[id].value = deviceValues[id];
        DeviceSim::DeviceConfig config;
        config.rows = rows;
        device = std::make_unique<DeviceSim::DeviceSimulator> (config);
        ASSERT_TRUE (device->Start()) << device->GetError();
        SaveDeviceAddress (config.address);

        juce::String error;
        onMessageThread ([&] { instance = host.Load (GetParam(), TestHost::PathOf (GetParam()), 44100.0, 512, error); });
        ASSERT_NE (instance, nullptr) << error;

        player.emplace (*instance);
    }

    void TearDown() override
    {
        player.reset();
        onMessageThread ([this] { instance.reset(); });
        device.reset();
    }

    std::vector<std::string> KnobPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : device->GetKnobRequests())
            paths.push_back (request.path);
        return paths;
    }

    const int deviceValues[7] = { 0, 37, 100, 201, 77, 129, 13 }; // ids 1 to 6
    TestHost host;
    std::unique_ptr<DeviceSim::DeviceSimulator> device;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::optional<HostPlayer> player;
};
} // namespace

TEST_P (PluginOnDevice, ConnectingChangesNothingOnTheHardwareWhateverTheHostEchoes)
{
    // The host learns the device's PreDelay once the plug-in has adopted the device's knobs.
    auto* preDelay = instance->getParameters()[0];
    ASSERT_TRUE (waitUntil ([&] { return std::abs (preDelay->getValue() - 100.0f / 255.0f) < 0.006f; }, waitMs));

    // Dozens of synchronisations later (one per report poll, 50 ms at most), with the host
    // playing all along, the device has been sent nothing and keeps its own values.
    std::this_thread::sleep_for (std::chrono::seconds (2));
    EXPECT_TRUE (KnobPaths().empty()) << KnobPaths().front();
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ (device->GetRow (id).value, deviceValues[id]) << id;

    // A change the host makes afterwards still goes out, and only that knob.
    instance->getParameters()[1]->setValue (0.5f);
    ASSERT_TRUE (device->WaitForKnobRequests (1, waitMs));
    EXPECT_EQ (KnobPaths().front(), "/knob?4/127.5");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, PluginOnDevice, testing::Values (Format::vst3, Format::vst2), [] (const testing::TestParamInfo<Format>& info) {
    return TestHost::NameOf (info.param);
});
