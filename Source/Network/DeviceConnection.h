#pragma once

#include "Platform/DatagramSocket.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/** One instance's line to its device: a long-lived worker that runs the device requests
    posted to it (address take-over, knob requests, connection probes), one after the other
    in the order they were posted, and the one report socket its report polls read from,
    bound for the connection's whole life and bound again only when the report port changes.

    The report polls of every connection in the process are served by one reader thread,
    which looks at all report sockets together every readerPeriodMs: ten instances wake one
    thread fifty times a second, not ten threads once per report each.

    The message thread posts jobs and polls and never waits for one; they hand their results
    back through the thread-safe objects they hold (shared ownership), never through the
    poster. Closing wakes the worker and does not wait: a request under way finishes within
    its own time limit on what the job holds, and nothing after it runs. The worker sleeps
    while there is nothing to do. */
class DeviceConnection
{
public:
    /** A report socket. Used by one thread at a time (the report reader). */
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

    using Job = std::function<void()>;

    /** Where a poll reads: the report port and the device whose reports count. */
    struct ReportSource
    {
        int port = 0;
        std::string deviceIp;
    };

    /** What a finished poll found, handed over on the reader thread, which serves every
        connection: it must not wait. What may wait (a probe of the device) goes into the job
        it returns, which runs on this connection's worker behind the jobs posted before. */
    using PollDone = std::function<Job (std::vector<std::string> reports)>;

    /** Starts the worker. Any thread. */
    DeviceConnection();

    /** Stop(); the worker ends on its own. */
    ~DeviceConnection();

    /** Queues a job behind the ones already posted and wakes the worker. A job posted after
        Stop never runs. Any thread; never waits for the network. */
    void Post (Job job);

    /** One report poll: takes every report that reached the socket from source() (asked
        for on the reader thread each time it reads), ending at the first read that brings
        any or as an empty poll once windowMs have passed, and hands them to done. One
        poll at a time: a poll asked for while one is waiting replaces it. Any thread;
        never waits. */
    void Poll (std::function<ReportSource()> source, PollDone done, int windowMs);

    /** Drops the queued jobs and the waiting poll and lets the worker end after the job
        under way. Any thread; returns at once. */
    void Stop();

    /** True while a job is queued or running. Any thread. */
    bool IsBusy() const;

    /** How many reports one read takes at most; older ones beyond it wait for the next. */
    static constexpr size_t maxReportsPerReceive = 64;

    /** How often the reader looks at the report sockets of the polls that wait. */
    static constexpr int readerPeriodMs = 20;

private:
    struct State;
    class Reader;
    static void Run (std::shared_ptr<State> state);
    static void Enqueue (const std::shared_ptr<State>& state, Job job);
    void EnsureWorker();

    std::shared_ptr<State> state;
};
