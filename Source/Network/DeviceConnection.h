#pragma once

#include "Platform/DatagramSocket.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/** One instance's line to its device: a long-lived worker that runs the device requests
    posted to it (address take-over, report polls, knob requests), one after the other in the
    order they were posted, and the one report socket they read from, bound for the worker's
    whole life and bound again only when the report port changes.

    The message thread posts jobs and never waits for one; a job hands its results back
    through the thread-safe objects it holds (shared ownership), never through the poster.
    Closing wakes the worker and does not wait: a request under way finishes within its own
    time limit on what the job holds, and nothing after it runs. The worker sleeps while
    there is nothing to do. */
class DeviceConnection
{
public:
    /** The report socket, for the jobs that read reports. Worker thread only. */
    class ReportSocket
    {
    public:
        /** Every report from deviceIp that reached the report port: waits at most waitMs for
            the first, then takes whatever else is queued without waiting. Binds the port
            anew when it differs from the last one (port 0: any free port, which hears
            nothing); a port another socket holds gives no reports until it is free. */
        std::vector<std::string> Receive (int port, const std::string& deviceIp, int waitMs);

    private:
        bool BindTo (int port);

        std::unique_ptr<Platform::DatagramSocket> socket;
        int boundPort = -1;
    };

    using Job = std::function<void (ReportSocket&)>;

    /** Starts the worker. Any thread. */
    DeviceConnection();

    /** Stop(); the worker ends on its own. */
    ~DeviceConnection();

    /** Queues a job behind the ones already posted and wakes the worker. A job posted after
        Stop never runs. Any thread; never waits for the network. */
    void Post (Job job);

    /** Drops the queued jobs and lets the worker end after the job under way. Any thread;
        returns at once. */
    void Stop();

    /** True while a job is queued or running. Any thread. */
    bool IsBusy() const;

    /** How many reports one wake takes at most; older ones beyond it wait for the next. */
    static constexpr size_t maxReportsPerReceive = 64;

private:
    struct State;
    static void Run (std::shared_ptr<State> state);
    void EnsureWorker();

    std::shared_ptr<State> state;
};
