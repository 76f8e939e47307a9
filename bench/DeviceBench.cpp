// The plug-in's link to the simulated device, as markdown table rows:
//   - knob move to "/knob?" arrival (median, 99th percentile, worst of 500 moves);
//   - discovery time for 1 and for 8 devices, and for 1 device with two adapters;
//   - the longest message-thread stall while the device is connected, silent, refusing
//     and never closing its connections, and while the instance takes over the address of
//     a silent and of a never-closing device;
//   - closing an instance while its search probes a silent saved device;
//   - idle cost: CPU time per second of 1 and of 10 connected instances, with the devices
//     in child processes (kwd-devicesim) so that only the plug-in is counted, and no stall
//     probe running.
// Runs in a private network namespace with a temporary HOME, like the tests; the devices
// live on 127.0.0.2, 127.0.0.3, ...
#include "Plugin/PluginProcessor.h"
#include "Core/DetachedWorker.h"
#include "BenchDevice.h"
#include "DeviceSimulator.h"
#include "Isolation.h"
#include "LoopbackAdapter.h"
#include "Network/Broadcast.h"
#include "Platform/UserFolders.h"
#include "TestSupport.h"
#include "BenchMain.h"
#include "BenchMeasures.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace BenchMeasures;
using namespace BenchDevice;

constexpr int waitMs = 30000;

/** Fires every millisecond on the message thread and keeps the longest gap since the
    last Reset between two calls, or between the Reset or the last call and now: how long
    the message thread was kept from its work, counting a stall that is still going on. */
class StallProbe : private juce::Timer
{
public:
    StallProbe() { startTimer (1); }
    ~StallProbe() override { stopTimer(); }

    /** Any thread. */
    void Reset()
    {
        const std::lock_guard<std::mutex> hold (lock);
        last = Now();
        longestMs = 0.0;
    }

    /** Any thread. */
    double LongestMs() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return std::max (longestMs, Now() - last);
    }

private:
    static double Now() { return juce::Time::getMillisecondCounterHiRes(); }

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> hold (lock);
        const auto now = Now();
        longestMs = std::max (longestMs, now - last);
        last = now;
    }

    mutable std::mutex lock;
    double last = Now();
    double longestMs = 0.0;
};

void NotMeasured (const char* area, const char* figure, const char* why)
{
    std::printf ("| %s | %s | not measured (%s) |\n", area, figure, why);
}

//==============================================================================
/** One discovery, three times, with count devices answering: on the loopback adapter, or on
    two adapters (the second one, 127.0.0.1/24, reaches no device and only adds its wait). */
void MeasureDiscovery (int count, bool twoAdapters = false)
{
    const auto figure = "discovery of " + std::to_string (count) + " device" + (count > 1 ? "s" : "") + (twoAdapters ? " with two adapters" : "") + " (3 runs)";
    std::vector<std::unique_ptr<DeviceSim::DeviceSimulator>> devices;
    for (int i = 0; i < count; ++i)
        if (auto device = StartDevice (i, false))
            devices.push_back (std::move (device));
        else
            return NotMeasured ("device link", figure.c_str(), "a device did not start");

    const Platform::ScopedInterfaceProvider adapters ([twoAdapters] {
        std::vector<Platform::NetworkInterface> list {
            { "lo", Platform::IPv4Address::FromParts (127, 0, 0, 1), Platform::IPv4Address::FromParts (255, 0, 0, 0), true }
        };
        if (twoAdapters)
            list.push_back ({ "lo2", Platform::IPv4Address::FromParts (127, 0, 0, 1), Platform::IPv4Address::FromParts (255, 255, 255, 0), true });
        return list;
    });
    const auto profile = std::make_shared<KlangwolkendeckeProfile>();
    Broadcast broadcast (profile->typeCode, std::make_shared<GlobalData> (profile));
    std::vector<double> times;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = Clock::now();
        broadcast.BroadcastToAllInterfaces();
        times.push_back (MsSince (start));
        if (broadcast.GetCount() != count)
            return NotMeasured ("device link", figure.c_str(), "not every device was found");
    }
    std::printf ("| device link | %s | median %.0f ms, worst %.0f ms |\n", figure.c_str(), Percentile (times, 0.5), Percentile (times, 1.0));
}

/** Moves PreDelay by host automation and waits for each "/knob?" request; a random pause
    of up to 20 ms follows each arrival. */
std::vector<double> KnobLatencies (KlangwolkendeckeProcessor& processor, DeviceSim::DeviceSimulator& device, int moves)
{
    std::mt19937 random (42);
    std::uniform_int_distribution<int> pause (0, 20);
    std::vector<double> latencies;
    for (int i = 0; i < moves; ++i)
    {
        const auto before = device.GetKnobRequests().size();
        const auto start = Clock::now();
        processor.setParameter (0, i % 2 == 0 ? 0.3f : 0.7f);
        if (! device.WaitForKnobRequests (before + 1, waitMs))
            return {};
        latencies.push_back (MsSince (start));
        std::this_thread::sleep_for (std::chrono::milliseconds (pause (random)));
    }
    return latencies;
}

/** The longest stall over four seconds in which the user moves a knob every 100 ms. */
double StallWhileMoving (KlangwolkendeckeProcessor& processor, StallProbe& probe)
{
    probe.Reset();
    for (int i = 0; i < 40; ++i)
    {
        processor.setParameter (1, i % 2 == 0 ? 0.2f : 0.8f);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return probe.LongestMs();
}

void MeasureLink (StallProbe& probe)
{
    auto device = StartDevice (0, true);
    if (device == nullptr)
        return NotMeasured ("device link", "knob moves and stalls", "the device did not start");

    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    onMessageThread ([&] { processor = std::make_unique<KlangwolkendeckeProcessor>(); });
    if (! Connect (*processor, Address (0)))
    {
        onMessageThread ([&] { processor.reset(); });
        return NotMeasured ("device link", "knob moves and stalls", "no report arrived");
    }
    std::this_thread::sleep_for (std::chrono::seconds (1));

    const auto latencies = KnobLatencies (*processor, *device, 500);
    if (latencies.empty())
        NotMeasured ("device link", "knob move to \"/knob?\" arrival", "a request never arrived");
    else
        std::printf ("| device link | knob move to \"/knob?\" arrival (500 moves) | median %.1f ms, p99 %.1f ms, worst %.1f ms |\n",
                     Percentile (latencies, 0.5),
                     Percentile (latencies, 0.99),
                     Percentile (latencies, 1.0));

    const auto stallRow = [] (const char* state, double ms) {
        // A stall as long as the window means the message thread never ran in it.
        std::printf ("| device link | longest message-thread stall, device %s (4 s of knob moves) | %s%.1f ms |\n", state, ms >= 3900.0 ? "at least " : "", ms);
    };
    stallRow ("connected", StallWhileMoving (*processor, probe));

    struct Fault
    {
        const char* state;
        DeviceSim::DeviceFaults faults;
    };
    std::vector<Fault> faults (3);
    faults[0].state = "silent";
    faults[0].faults.silent = true;
    faults[0].faults.zeroByteDatagrams = true;
    faults[1].state = "refusing";
    faults[1].faults.refusing = true;
    faults[2].state = "never closing";
    faults[2].faults.neverClose = true;
    for (const auto& fault : faults)
    {
        if (! Connect (*processor, Address (0)))
        {
            NotMeasured ("device link", (std::string ("longest message-thread stall, device ") + fault.state).c_str(), "no report before the fault");
            continue;
        }
        // The take-over has finished (first report) before the fault starts.
        device->SetFaults (fault.faults);
        stallRow (fault.state, StallWhileMoving (*processor, probe));
        // The next step needs the message thread back.
        device->SetFaults ({});
    }

    // Taking over the address of a device that is faulty from the start.
    for (size_t f : { (size_t) 0, (size_t) 2 })
    {
        auto other = StartDevice (1, false);
        if (other == nullptr)
            continue;
        other->SetFaults (faults[f].faults);
        probe.Reset();
        onMessageThread ([&] {
            processor->GetGlobalData().SetIp (Address (1));
            processor->GetGlobalData().newIpRequest.Raise();
        });
        const auto ms = StallWhileMoving (*processor, probe);
        std::printf ("| device link | longest message-thread stall, taking over a %s device (4 s of knob moves) | %s%.1f ms |\n", faults[f].state, ms >= 3900.0 ? "at least " : "", ms);
    }

    onMessageThread ([&] { processor.reset(); });
}

//==============================================================================
/** How long closing an instance takes while its search probes a silent saved device. */
void MeasureCloseDuringSearch()
{
    DeviceSim::DeviceFaults silent;
    silent.silent = true;
    auto device = StartDevice (0, false);
    if (device == nullptr)
        return NotMeasured ("closing", "closing during a search", "the device did not start");
    device->SetFaults (silent);

    std::vector<double> times;
    for (int run = 0; run < 3; ++run)
    {
        // The master's saved address is the silent device.
        const auto settings = UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt").getChildFile ("Klangwolkendecke").getChildFile ("1");
        settings.createDirectory();
        settings.getChildFile ("IP.txt").replaceWithText (Address (0));

        std::unique_ptr<KlangwolkendeckeProcessor> processor;
        onMessageThread ([&] { processor = std::make_unique<KlangwolkendeckeProcessor>(); });
        if (! waitUntil ([&] { return processor->GetGlobalData().deviceSearchRunning == 1; }, waitMs))
            return NotMeasured ("closing", "closing during a search", "no search started");
        std::this_thread::sleep_for (std::chrono::milliseconds (300)); // inside the probe
        onMessageThread ([&] {
            const auto start = Clock::now();
            processor.reset();
            times.push_back (MsSince (start));
        });
        std::this_thread::sleep_for (std::chrono::seconds (6)); // the search ends on its own
    }
    std::printf ("| closing | closing an instance while its search probes a silent saved device (3 runs) | median %.1f ms, worst %.1f ms |\n", Percentile (times, 0.5), Percentile (times, 1.0));
}

//==============================================================================
/** CPU time per second of this process with 1 and with 10 connected instances, each with
    a device of its own running in a child process, less that of the process without
    instances. */
void MeasureIdleCost()
{
    std::vector<std::unique_ptr<DeviceProcess>> devices;
    for (int i = 0; i < 10; ++i)
    {
        devices.push_back (StartDeviceProcess (i));
        if (devices.back() == nullptr)
            return NotMeasured ("idle", "CPU of connected instances", "a device did not start");
    }

    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto baseline = CpuMsPerSecondOver (3.0);

    std::vector<std::unique_ptr<KlangwolkendeckeProcessor>> processors;
    for (int count : { 1, 10 })
    {
        while ((int) processors.size() < count)
        {
            onMessageThread ([&] { processors.push_back (std::make_unique<KlangwolkendeckeProcessor>()); });
            if (! Connect (*processors.back(), Address ((int) processors.size() - 1)))
            {
                NotMeasured ("idle", "CPU of connected instances", "an instance got no report");
                onMessageThread ([&] { processors.clear(); });
                return;
            }
        }
        // Idle means settled: the searches, checks and the instances' exchange of the new
        // instances end first. What stays is one device connection worker per instance and
        // the process's report reader.
        if (! waitUntil ([count] { return DetachedWorker::Running() <= count + 1; }, 30000))
            std::fprintf (stderr, "idle: workers still running: %d\n", DetachedWorker::Running());
        std::this_thread::sleep_for (std::chrono::seconds (1));
        const auto cpu = CpuMsPerSecondOver (3.0) - baseline;
        std::printf ("| idle | CPU time of %d connected instance%s, plug-in process alone | %.1f ms per second (%.1f per instance; process without instances %.1f) |\n",
                     count,
                     count > 1 ? "s" : "",
                     cpu,
                     cpu / count,
                     baseline);
    }
    onMessageThread ([&] { processors.clear(); });
}

void Run()
{
    StallProbe* probe = nullptr;
    onMessageThread ([&] { probe = new StallProbe(); });

    MeasureLink (*probe);
    MeasureDiscovery (1);
    MeasureDiscovery (8);
    MeasureDiscovery (1, true);
    MeasureCloseDuringSearch();

    // Idle is measured without the probe's 1 ms timer.
    onMessageThread ([&] { delete probe; });
    MeasureIdleCost();
}
} // namespace

int main()
{
    return RunWithMessageLoop (Run);
}
