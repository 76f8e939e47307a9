/*
 * Exercises DeviceConnection against simulated devices on loopback addresses. Post queues jobs for
 * one worker thread per connection. Stop and destruction drop queued work without waiting for a
 * job that is running. Poll hands the reports a ReportSocket receives from one device to a
 * callback, and the job that callback returns runs on the connection's own worker. Reading for
 * every connection's polls happens on one shared reader thread, apart from all the workers. Each
 * test listens on a report port of its own.
 */
#include "Network/DeviceConnection.h"

#include "Core/DetachedWorker.h"
#include "SimulatedDevice.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <mutex>
#include <thread>

TEST (DeviceConnection, RunsItsJobsInOrderOnOneWorker)
{
    DeviceConnection connection;
    // The jobs run on the worker thread, so the mutex guards both containers while they are
    // written there and later read by the test thread.
    std::mutex lock;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int job = 1; job <= 5; ++job)
        connection.Post ([&, job] {
            const std::lock_guard<std::mutex> hold (lock);
            order.push_back (job);
            threads.insert (std::this_thread::get_id());
        });

    // IsBusy turns false only once the queue is drained and the last job has ended.
    ASSERT_TRUE (waitUntil ([&] { return ! connection.IsBusy(); }, 10000));
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3, 4, 5 }));
    // All five jobs ran on the same thread, and that thread is not the test's, so Post never runs
    // a job inline.
    EXPECT_EQ (threads.size(), 1u);
    EXPECT_EQ (threads.count (std::this_thread::get_id()), 0u);
}

TEST (DeviceConnection, StoppingDropsWhatIsQueuedAndWaitsForNothing)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> firstStarted { false }, laterRan { false };
    auto what = std::make_shared<int> (42); // something a job holds

    {
        DeviceConnection connection;
        // The first job captures what by value, so the use count shows whether the job still holds
        // its state.
        connection.Post ([released, &firstStarted, what] {
            firstStarted = true;
            released.wait(); // a device request that takes its time
        });
        connection.Post ([&] { laterRan = true; });
        // Waiting until the first job has started ensures the second job is still queued when Stop
        // comes.
        ASSERT_TRUE (waitUntil ([&] { return firstStarted.load(); }, 10000));

        // A poll waiting for a device that sends nothing.
        connection.Poll ([] { return DeviceConnection::ReportSource { 5009, "127.0.0.9" }; },
                         [&] (std::vector<std::string>) -> DeviceConnection::Job { laterRan = true; return {}; },
                         100);

        connection.Stop(); // returns while the first job still runs
        // Posted after Stop, this job must never run.
        connection.Post ([&] { laterRan = true; });
    } // and so does the destructor

    std::this_thread::sleep_for (std::chrono::milliseconds (200)); // the poll's window has passed
    EXPECT_GT (what.use_count(), 1) << "the running job still holds what it uses";
    release.set_value();
    // Once released, the job ends and drops its capture, which brings the count back to the test's
    // single reference.
    EXPECT_TRUE (waitUntil ([&] { return what.use_count() == 1; }, 10000));
    // None of the three could set laterRan: not the job queued before Stop, not the job posted
    // after it, and not the poll's callback.
    EXPECT_FALSE (laterRan);
}

TEST (DeviceConnection, TakesReportsOnlyFromTheDevice)
{
    const struct
    {
        const char* name;
        const char* deviceIp;
        DeviceSim::DeviceFaults faults;
        bool expectReport;
    } cases[] = {
        { "from the device", "127.0.0.2", {}, true },
        { "from another sender", "127.0.0.9", {}, false },
        { "first byte zero", "127.0.0.2", [] { DeviceSim::DeviceFaults f; f.zeroByteDatagrams = true; return f; }(), false },
        { "oversized", "127.0.0.2", [] { DeviceSim::DeviceFaults f; f.oversizedDatagrams = true; return f; }(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DeviceSim::DeviceConfig config;
        config.faults = c.faults;
        config.reportPort = 5005;
        SimulatedDevice device (config);
        ASSERT_TRUE (device.Start()) << device.GetError();

        DeviceConnection::ReportSocket socket;
        std::vector<std::string> reports;
        // The device reports at intervals, so up to twenty reads of 50 ms each are tried before a
        // case counts as silent.
        for (int attempt = 0; attempt < 20 && reports.empty(); ++attempt)
            reports = socket.Receive (5005, c.deviceIp, 50);

        EXPECT_EQ (! reports.empty(), c.expectReport);
        // Every report taken starts as the simulator's knobs report does.
        for (const auto& report : reports)
            EXPECT_EQ (report.rfind ("{\"knobs\":", 0), 0u);
    }
}

namespace
{
// A simulated device on 127.0.0.2 that reports every 5 ms to the port given.
std::unique_ptr<SimulatedDevice> StartFastReportingDevice (int reportPort)
{
    DeviceSim::DeviceConfig config;
    config.reportPort = reportPort;
    config.reportIntervalMs = 5;
    auto device = std::make_unique<SimulatedDevice> (config);
    if (device->Start())
        return device;
    // The failure is recorded without ending the test, and returning nullptr lets the caller's
    // ASSERT_NE end it.
    ADD_FAILURE() << device->GetError();
    return nullptr;
}
} // namespace

TEST (DeviceConnection, TakesEveryQueuedReportAndFollowsThePort)
{
    const auto device = StartFastReportingDevice (5006);
    ASSERT_NE (device, nullptr);

    DeviceConnection::ReportSocket socket;
    EXPECT_TRUE (socket.Receive (0, "127.0.0.2", 50).empty()) << "port 0 hears nothing";

    // Bound for good once the port is known: reports that arrive between two polls wait in
    // the socket and come together with the next one.
    socket.Receive (5006, "127.0.0.2", 50);
    // At a 5 ms interval, 100 ms lets many reports queue up in the bound socket before the next
    // read.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_GT (socket.Receive (5006, "127.0.0.2", 50).size(), 1u);
}

TEST (DeviceConnection, PollsOfAllConnectionsShareOneReaderAndHandWhatMayWaitToTheirWorker)
{
    const auto device = StartFastReportingDevice (5007);
    ASSERT_NE (device, nullptr);

    struct Outcome
    {
        // Promises carry the poll's reports, the callback's thread and the returned job's thread
        // back to the test thread.
        std::promise<std::vector<std::string>> reports;
        std::promise<std::thread::id> doneThread, followUpThread;
    };
    // A poll ends at the first read that brings reports: the reporting device's long window
    // costs nothing when it reports, and holds however busy the machine is.
    const struct
    {
        const char* name;
        int port;
        const char* deviceIp;
        int windowMs;
        bool expectReports;
    } cases[] = {
        { "device sends", 5007, "127.0.0.2", 5000, true },
        { "nothing from that device", 5008, "127.0.0.9", 50, false },
    };

    // Outcomes sit behind unique_ptr so that the raw pointer each callback captures stays valid
    // while the vector grows.
    std::vector<std::unique_ptr<DeviceConnection>> connections;
    std::vector<std::unique_ptr<Outcome>> outcomes;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases)
    {
        connections.push_back (std::make_unique<DeviceConnection>());
        outcomes.push_back (std::make_unique<Outcome>());
        auto* outcome = outcomes.back().get();
        connections.back()->Poll ([c] { return DeviceConnection::ReportSource { c.port, c.deviceIp }; },
                                  [outcome] (std::vector<std::string> reports) -> DeviceConnection::Job {
                                      outcome->doneThread.set_value (std::this_thread::get_id());
                                      outcome->reports.set_value (std::move (reports));
                                      // The returned job runs later on the connection's own
                                      // worker, which the test tells apart by its thread id.
                                      return [outcome] { outcome->followUpThread.set_value (std::this_thread::get_id()); };
                                  },
                                  c.windowMs);
    }

    std::set<std::thread::id> readers, workers;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        auto reports = outcomes[i]->reports.get_future();
        // The ten-second bound makes a callback that never comes fail the test instead of hanging
        // it.
        ASSERT_EQ (reports.wait_for (std::chrono::seconds (10)), std::future_status::ready);
        const auto found = reports.get();
        EXPECT_EQ (! found.empty(), cases[i].expectReports);
        if (! cases[i].expectReports)
            EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (50)) << "an empty poll waits its window";

        readers.insert (outcomes[i]->doneThread.get_future().get());
        auto followUp = outcomes[i]->followUpThread.get_future();
        ASSERT_EQ (followUp.wait_for (std::chrono::seconds (10)), std::future_status::ready);
        workers.insert (followUp.get());
    }
    EXPECT_EQ (readers.size(), 1u) << "one reader serves every connection";
    EXPECT_EQ (workers.size(), 2u) << "each connection's own worker runs what follows its poll";
    // The shared reader is none of the connections' workers.
    EXPECT_EQ (workers.count (*readers.begin()), 0u);
}
