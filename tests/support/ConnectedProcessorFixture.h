#pragma once

#include "DeviceSimulator.h"
#include "Network/Broadcast.h"
#include "ProcessorFixture.h"
#include "UI/Knob.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** What the host learns from a processor: every parameter change and gesture,
    in order. The processor tells it on the message thread; tests read it from
    theirs. */
class HostRecorder : public juce::AudioProcessorListener
{
public:
    enum Kind
    {
        gestureBegin,
        change,
        gestureEnd
    };
    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    std::vector<Event> Events() const
    {
        const std::lock_guard<std::mutex> lock (eventLock);
        return events;
    }

    /** The value of the last change of a parameter that arrived inside a
        gesture, or -1 when there was none. */
    float LastValueInGesture (int index) const
    {
        float last = -1.0f;
        bool inGesture = false;
        for (const auto& event : Events())
        {
            if (event.index != index)
                continue;
            if (event.kind != change)
                inGesture = event.kind == gestureBegin;
            else if (inGesture)
                last = event.value;
        }
        return last;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { Add ({ change, index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { Add ({ gestureBegin, index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { Add ({ gestureEnd, index, 0.0f }); }

private:
    void Add (Event event)
    {
        const std::lock_guard<std::mutex> lock (eventLock);
        events.push_back (event);
    }

    mutable std::mutex eventLock;
    std::vector<Event> events;
};

/** A real processor beside a simulated device at 127.0.0.2 that streams its
    reports to 127.0.0.1:reportPort (the port its "/info" names). Connect() does
    what the device search would: stores the address, asks the tick to take it
    over and raises the connected flag. */
class ConnectedProcessorFixture : public ProcessorFixture
{
protected:
    static constexpr int reportPort = 5000;
    static constexpr int waitMs = 30000; // generous: ASan builds on a loaded 2-core machine are slow

    /** Knobs 0 or 255 of 0..255: values the knob sliders hold exactly. */
    static DeviceSim::KnobRows GridRows()
    {
        auto rows = DeviceSim::DeviceConfig::DefaultRows();
        const int values[] = { 1, 255, 0, 255, 0, 0, 255 }; // lamp, then ids 1 to 6
        for (size_t id = 0; id <= 6; ++id)
            rows[id].value = values[id];
        return rows;
    }

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        onMessageThread ([this] { processor->addListener (&host); });
        if (hostSetsUp)
            PrepareAsHost();

        // The new master's own search ends before a device starts: the tests
        // connect it themselves.
        ASSERT_TRUE (waitUntil ([this] { return Data().deviceSearchRunning == 0; }, waitMs));
    }

    void TearDown() override
    {
        // The tick tells the listeners on the message thread: the list changes there too.
        onMessageThread ([this] { processor->removeListener (&host); });
        ProcessorFixture::TearDown();
        device.reset();
    }

    /** What a host does once it has set the instance up: prepares it for playing, on a
        thread of its own. */
    void PrepareAsHost()
    {
        std::thread ([this] { processor->prepareToPlay (44100.0, 512); }).join();
    }

    void StartDevice (DeviceSim::KnobRows rows = GridRows(), DeviceSim::DeviceFaults faults = {}, std::string address = DeviceSim::DeviceConfig().address)
    {
        DeviceSim::DeviceConfig config;
        config.address = std::move (address);
        config.reportPort = reportPort;
        config.rows = rows;
        config.faults = faults;
        device = std::make_unique<DeviceSim::DeviceSimulator> (config);
        ASSERT_TRUE (device->Start()) << device->GetError();
    }

    void Connect()
    {
        onMessageThread ([this] {
            Data().SetIp (device->GetConfig().address);
            Data().newIpRequest.Raise();
            Data().SetConnected();
        });
    }

    /** Waits until the first report was parsed and the tick that adopted the
        device's values (when they were to be adopted) has ended. */
    testing::AssertionResult WaitForFirstReport (const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        const auto received = waitUntil ([this] { return processor->IsReportReceived(); }, waitMs, "the device's first report", file, line);
        onMessageThread ([] {});
        if (received)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no report of the device parsed within " << waitMs / 1000 << " s; connected: " << Data().connected.IsSet()
                                           << ", address " << processor->GetTcpip().GetIp();
    }

    /** Connects and waits until the device's knob values were adopted and a few
        synchronisations ran after it; connecting sends the device nothing. */
    void ConnectAndSettle()
    {
        Connect();
        ASSERT_TRUE (WaitForFirstReport());
        WaitForSynchronisations();
        ASSERT_TRUE (KnobPaths().empty()) << KnobPaths().front();
    }

    /** Waits until the tick has run a few knob synchronisations (each one copies the
        device's brightness, which the test moves away first). */
    void WaitForSynchronisations (int count = 3)
    {
        for (int i = 0; i < count; ++i)
        {
            Data().brightnessMax = -1.0f;
            ASSERT_TRUE (waitUntil ([this] { return Data().brightnessMax != -1.0f; }, waitMs));
        }
    }

    std::vector<std::string> KnobPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : device->GetKnobRequests())
            paths.push_back (request.path);
        return paths;
    }

    /** Waits until the device received a "/knob?" request with this path. */
    bool WaitForKnobPath (const std::string& path)
    {
        return waitUntil ([&] {
            const auto paths = KnobPaths();
            return std::find (paths.begin(), paths.end(), path) != paths.end();
        },
                          waitMs);
    }

    float KnobValue (int index)
    {
        return onMessageThreadResult ([&] { return (float) processor->GetKnob (index)->getValue(); });
    }

    HostRecorder host;
    bool hostSetsUp = true; // SetUp prepares the instance as a host does once it has set it up
    std::unique_ptr<DeviceSim::DeviceSimulator> device;
};
