// Measures the knob synchronisation against the simulated device: the time
// from a knob move to its "/knob?" request arriving, the longest stall of the
// message thread while connecting, synchronising and when the device goes
// silent, and the CPU time an idle connected instance takes. Runs in a private
// network namespace with a temporary HOME, like the tests.
#include "Core/PluginProcessor.h"
#include "DeviceSimulator.h"
#include "Isolation.h"
#include "TestSupport.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
constexpr int moves = 200;
constexpr int waitMs = 30000;

/** Fires every millisecond on the message thread and keeps the longest gap
    between two calls since the last Reset: how long the message thread was
    kept from its work. */
class StallProbe : private juce::Timer
{
public:
    StallProbe() { startTimer (1); }
    ~StallProbe() override { stopTimer(); }

    void Reset()
    {
        longestMs = 0.0;
        resetRequested = true;
    }

    double LongestMs() const { return longestMs; }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (! resetRequested.exchange (false) && last > 0.0)
            longestMs = std::max (longestMs.load(), now - last);
        last = now;
    }

    double last = 0.0;
    std::atomic<double> longestMs { 0.0 };
    std::atomic<bool> resetRequested { false };
};

double CpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double CpuMsPerSecondOver (double seconds)
{
    const auto startCpu = CpuSeconds();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    return (CpuSeconds() - startCpu) * 1000.0 / seconds;
}

struct Spread
{
    double median, worst;
};

Spread SpreadOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return { values[values.size() / 2], values.back() };
}

bool Fail (const char* what)
{
    std::printf ("FAILED: %s\n", what);
    return false;
}

/** Moves PreDelay by host automation (no editor open) and waits for each request;
    pauseMs gives the longest random pause after an arrival before the next move. */
std::vector<double> MoveLatencies (KlangwolkendeckeProcessor& processor, DeviceSim::DeviceSimulator& device, int pauseMs)
{
    std::mt19937 random (42);
    std::uniform_int_distribution<int> pause (0, pauseMs);
    std::vector<double> latencies;

    for (int i = 0; i < moves; ++i)
    {
        const auto before = device.GetKnobRequests().size();
        const auto start = std::chrono::steady_clock::now();
        processor.setParameter (0, i % 2 == 0 ? 0.3f : 0.7f);
        if (! device.WaitForKnobRequests (before + 1, waitMs))
            return {};
        latencies.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for (std::chrono::milliseconds (pause (random)));
    }
    return latencies;
}

bool Run()
{
    StallProbe* probe = nullptr;
    onMessageThread ([&] { probe = new StallProbe(); });

    DeviceSim::DeviceConfig config;
    DeviceSim::DeviceSimulator device (config);
    if (! device.Start())
        return Fail (device.GetError().c_str());

    // The process without a processor: the simulated device and the probe.
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto baselineCpu = CpuMsPerSecondOver (5.0);

    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    onMessageThread ([&] { processor = std::make_unique<KlangwolkendeckeProcessor>(); });
    auto& data = processor->GetGlobalData();

    // Connect: the address is taken over, the device's values adopted and sent back.
    probe->Reset();
    const auto connectStart = std::chrono::steady_clock::now();
    onMessageThread ([&] {
        data.SetIp (config.address);
        data.newIpRequest.Raise();
        data.SetConnected();
    });
    if (! waitUntil ([&] { return processor->IsReportReceived(); }, waitMs) || ! device.WaitForKnobRequests (1, waitMs))
        return Fail ("connect");
    const std::chrono::duration<double, std::milli> connectMs = std::chrono::steady_clock::now() - connectStart;
    const auto connectStall = probe->LongestMs();

    // The adopted values go back to the device in a few batches first.
    std::this_thread::sleep_for (std::chrono::seconds (1));

    probe->Reset();
    const auto backToBack = MoveLatencies (*processor, device, 0);
    const auto spaced = MoveLatencies (*processor, device, 300);
    if (backToBack.empty() || spaced.empty())
        return Fail ("knob moves");
    const auto syncStall = probe->LongestMs();

    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto idleCpu = CpuMsPerSecondOver (5.0);

    // The device goes silent: no reports, and port 80 never answers a connect.
    DeviceSim::DeviceFaults silent;
    silent.silent = true;
    silent.zeroByteDatagrams = true;
    probe->Reset();
    const auto silentStart = std::chrono::steady_clock::now();
    device.SetFaults (silent);
    if (! waitUntil ([&] { return ! data.connected.IsSet(); }, waitMs))
        return Fail ("disconnect");
    const std::chrono::duration<double, std::milli> disconnectMs = std::chrono::steady_clock::now() - silentStart;
    const auto silentStall = probe->LongestMs();

    // Taking over the address of a device that does not answer: the tick asks
    // for its identity, then polls for reports itself, until the probe fails.
    probe->Reset();
    const auto deadStart = std::chrono::steady_clock::now();
    onMessageThread ([&] {
        data.newIpRequest.Raise();
        data.SetConnected();
    });
    if (! waitUntil ([&] { return ! data.connected.IsSet(); }, 4 * waitMs))
        return Fail ("disconnect from a dead device");
    const std::chrono::duration<double, std::milli> deadMs = std::chrono::steady_clock::now() - deadStart;
    const auto deadStall = probe->LongestMs();

    onMessageThread ([&] {
        processor.reset();
        delete probe;
    });

    const auto tight = SpreadOf (backToBack);
    const auto loose = SpreadOf (spaced);
    std::printf ("knob move to \"/knob?\" arrival, %d moves each:\n", moves);
    std::printf ("  back to back (throttle bites): median %6.1f ms, worst %6.1f ms\n", tight.median, tight.worst);
    std::printf ("  0-300 ms apart:                median %6.1f ms, worst %6.1f ms\n", loose.median, loose.worst);
    std::printf ("longest message-thread stall:\n");
    std::printf ("  connect (adoption included):   %6.1f ms (connected in %.0f ms)\n", connectStall, connectMs.count());
    std::printf ("  synchronisation (all moves):   %6.1f ms\n", syncStall);
    std::printf ("  device goes silent:            %6.1f ms (disconnected after %.0f ms)\n", silentStall, disconnectMs.count());
    std::printf ("  connect to a silent device:    %6.1f ms (disconnected after %.0f ms)\n", deadStall, deadMs.count());
    std::printf ("CPU of an idle connected instance: %.1f ms per second (process %.1f, without the instance %.1f)\n",
                 idleCpu - baselineCpu,
                 idleCpu,
                 baselineCpu);
    return true;
}
} // namespace

int main()
{
    TestIsolation::IsolateProcess();
    bool ok = false;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::thread runner ([&] {
            ok = Run();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        runner.join();
    }
    TestIsolation::RemoveProcessHome();
    return ok ? 0 : 1;
}
