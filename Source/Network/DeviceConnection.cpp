#include "DeviceConnection.h"

#include "Broadcast.h"
#include "Core/DetachedWorker.h"
#include "Platform/IPv4Address.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct DeviceConnection::State
{
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool running = false;       // a worker thread exists
    bool jobUnderWay = false;
    bool stopping = false;
};

DeviceConnection::DeviceConnection()
    : state (std::make_shared<State>())
{
    EnsureWorker();
}

DeviceConnection::~DeviceConnection()
{
    Stop();
}

void DeviceConnection::Post (Job job)
{
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        if (state->stopping)
            return;
        state->jobs.push_back (std::move (job));
    }
    state->wake.notify_one();
    EnsureWorker();
}

void DeviceConnection::Stop()
{
    std::deque<Job> dropped;
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        state->stopping = true;
        dropped.swap (state->jobs);
    }
    state->wake.notify_one();
    // The dropped jobs (and what they hold) go here, outside the lock.
}

bool DeviceConnection::IsBusy() const
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return state->jobUnderWay || ! state->jobs.empty();
}

void DeviceConnection::EnsureWorker()
{
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        if (state->running || state->stopping)
            return;
        state->running = true;
    }

    // When no thread can be started, the next Post tries again; the jobs wait meanwhile.
    if (! DetachedWorker::Start ("Device Connection", [s = state] { Run (s); }))
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        state->running = false;
    }
}

void DeviceConnection::Run (std::shared_ptr<State> state)
{
    ReportSocket reports;
    std::unique_lock<std::mutex> guard (state->lock);
    for (;;)
    {
        state->wake.wait (guard, [&] { return state->stopping || ! state->jobs.empty(); });
        if (state->stopping)
            break;

        auto job = std::move (state->jobs.front());
        state->jobs.pop_front();
        state->jobUnderWay = true;
        guard.unlock();

        job (reports);
        job = nullptr; // what the job holds goes before the connection counts as idle

        guard.lock();
        state->jobUnderWay = false;
    }
    state->running = false;
}

//==============================================================================
std::vector<std::string> DeviceConnection::ReportSocket::Receive (int port, const std::string& deviceIp, int waitMs)
{
    std::vector<std::string> reports;
    if (port != boundPort && ! BindTo (port))
    {
        // The port is taken: this poll hears nothing, in the time a poll takes.
        std::this_thread::sleep_for (std::chrono::milliseconds (waitMs));
        return reports;
    }

    char buffer[Broadcast::maxReportBytes];
    for (auto timeoutMs = waitMs; reports.size() < maxReportsPerReceive; timeoutMs = 0)
    {
        const auto received = socket->ReceiveFrom (buffer, sizeof (buffer), timeoutMs);
        if (received.status == Platform::IoStatus::timedOut || received.status == Platform::IoStatus::failed)
            break;
        if (auto text = Broadcast::ReportText (buffer, received, deviceIp))
            reports.push_back (std::move (*text));
    }
    return reports;
}

bool DeviceConnection::ReportSocket::BindTo (int port)
{
    // Without address reuse, as before: two instances on one report port compete for it
    // (the one that holds it gets the datagrams) instead of splitting them.
    socket.reset();
    boundPort = -1;

    auto fresh = std::make_unique<Platform::DatagramSocket>();
    if (! fresh->IsValid() || ! fresh->Bind ({ Platform::IPv4Address::Any(), (std::uint16_t) port }, false))
        return false;

    socket = std::move (fresh);
    boundPort = port;
    return true;
}
