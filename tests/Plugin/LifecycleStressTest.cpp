// Instances made and closed in random order, with editors opened and closed on them, while
// simulated devices report and the instances search, check and hand devices out.
#include "Plugin/PluginProcessor.h"

#include "Core/DetachedWorker.h"
#include "DeviceSimulator.h"
#include "DeviceTestSupport.h"
#include "Network/PluginCommunication.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace
{
struct Instance
{
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class LifecycleStress : public testing::Test
{
protected:
    static constexpr int deviceCount = 4;
    static constexpr int mostInstances = 5;

    void SetUp() override
    {
        for (int i = 0; i < deviceCount; ++i)
        {
            DeviceSim::DeviceConfig config;
            config.address = "127.0.0." + std::to_string (i + 2);
            config.identity.serial = "KWD00000" + std::to_string (i + 2);
            config.reportIntervalMs = 5;
            devices.push_back (std::make_unique<DeviceSim::DeviceSimulator> (config));
            ASSERT_TRUE (devices.back()->Start()) << devices.back()->GetError();
        }
        // Every instance number saved the same device: the later ones are offered the others.
        for (int instance = 1; instance <= mostInstances; ++instance)
            SaveAddressOf (instance, "127.0.0.2");
    }

    void TearDown() override
    {
        onMessageThread ([this] {
            for (auto& instance : instances)
                instance.editor.reset();
            instances.clear();
        });
        EXPECT_TRUE (waitUntil ([] { return DetachedWorker::Running() == 0; }, 15000)) << "a worker outlived its instance";
    }

    // One random step; message thread.
    void Step()
    {
        const auto pick = [this] (size_t count) { return std::uniform_int_distribution<size_t> (0, count - 1) (random); };
        // Closing is rarer than the rest, so that some instances live through a whole search,
        // device check and hand-out.
        switch (std::uniform_int_distribution<int> (0, 9) (random))
        {
            case 0:
            case 1:
                if (instances.size() < mostInstances)
                    instances.push_back ({ std::make_unique<KlangwolkendeckeProcessor>(), nullptr });
                break;
            case 2:
                if (! instances.empty())
                {
                    // A host deletes the editor before its processor.
                    const auto at = instances.begin() + (std::ptrdiff_t) pick (instances.size());
                    at->editor.reset();
                    instances.erase (at);
                }
                break;
            case 3:
            case 4:
                if (! instances.empty())
                {
                    auto& instance = instances[pick (instances.size())];
                    if (instance.editor == nullptr)
                    {
                        instance.editor.reset (instance.processor->createEditor());
                        instance.editor->createComponentSnapshot (instance.editor->getLocalBounds());
                    }
                    else
                        instance.editor.reset();
                }
                break;
            case 5:
                // The editor's search: the instance asks for new offers.
                if (! instances.empty())
                {
                    auto& data = instances[pick (instances.size())].processor->GetGlobalData();
                    data.deviceFinderPending = true;
                    data.connected.Clear();
                    data.requestOffers.Raise();
                }
                break;
            default:
                // A user who answers a device choice with the first device offered.
                for (auto& instance : instances)
                {
                    auto& data = instance.processor->GetGlobalData();
                    if (data.choicePending.IsSet() && data.broadcastCount > 0)
                        data.ChooseDevice (data.broadcastIps.Get (1));
                }
                break;
        }
    }

    int MasterCount() const
    {
        int masters = 0;
        for (const auto& instance : instances)
            masters += instance.processor->GetGlobalData().isMaster ? 1 : 0;
        return masters;
    }

    const Platform::ScopedInterfaceProvider loopback = LoopbackAsAdapter();
    std::vector<std::unique_ptr<DeviceSim::DeviceSimulator>> devices;
    std::vector<Instance> instances;
    std::mt19937 random { 20261214 };
};
} // namespace

TEST_F (LifecycleStress, InstancesAndEditorsComeAndGoWhileDevicesReportAndInstancesSearch)
{
    // Bounded by steps and by time; the instances' timers and workers run in between.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    int steps = 0;
    for (; steps < 400 && std::chrono::steady_clock::now() < deadline; ++steps)
    {
        onMessageThread ([this] { Step(); });
        const auto pauseMs = std::uniform_int_distribution<int> (0, 40) (random);
        std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
    }
    SCOPED_TRACE ("after " + std::to_string (steps) + " steps");

    // The instances still work together: whatever is left agrees on one master.
    onMessageThread ([this] {
        if (instances.empty())
            instances.push_back ({ std::make_unique<KlangwolkendeckeProcessor>(), nullptr });
    });
    EXPECT_TRUE (waitUntil ([this] { return onMessageThreadResult ([this] { return MasterCount(); }) == 1; }, 10000));
    for (auto& device : devices)
        EXPECT_TRUE (device->GetError().empty());
}
