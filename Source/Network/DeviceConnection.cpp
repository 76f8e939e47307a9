#include "DeviceConnection.h"

#include "Broadcast.h"
#include "Core/DetachedWorker.h"
#include "Platform/IPv4Address.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// A connection that has asked for no poll for this long leaves the reader's list, and the
// reader ends when its list is empty; the next poll starts it again. Polls follow each other
// closely while a device is connected, and the reader keeps its clock meanwhile.
constexpr auto pollPause = std::chrono::seconds (1);
} // namespace

struct DeviceConnection::State
{
    struct WaitingPoll
    {
        std::function<ReportSource()> source;
        PollDone done;
        Clock::time_point deadline;
        std::uint64_t id = 0;
    };

    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool running = false; // a worker thread exists
    bool jobUnderWay = false;
    bool stopping = false;
    std::optional<WaitingPoll> poll;
    std::uint64_t lastPollId = 0;
    Clock::time_point lastPollAsked;
    bool withReader = false; // in the reader's list; guarded by the reader's lock

    ReportSocket reports; // the reader thread's alone
};

//==============================================================================
/** The process's one report reader: every readerPeriodMs it reads the sockets of the
    connections whose polls wait, one after the other, without waiting on any. */
class DeviceConnection::Reader
{
public:
    /** Puts a connection whose poll waits into the reader's list (unless it is there) and
        makes sure the reader runs. Any thread. */
    static void Add (const std::shared_ptr<State>& state)
    {
        auto& shared = Shared();
        {
            const std::lock_guard<std::mutex> guard (shared.lock);
            if (! state->withReader)
            {
                state->withReader = true;
                shared.waiting.push_back (state);
            }
            if (! shared.running)
                shared.running = DetachedWorker::Start ("Device Reports", [] { Run(); });
        }
    }

private:
    struct Common
    {
        std::mutex lock;
        std::vector<std::weak_ptr<State>> waiting;
        bool running = false;
    };

    // Never destroyed: a reader still ending must not find it gone when the module unloads.
    static Common& Shared()
    {
        static auto* common = new Common();
        return *common;
    }

    static void Run()
    {
        auto& shared = Shared();
        std::unique_lock<std::mutex> guard (shared.lock);
        // Between its rounds the reader sleeps to its own clock; nothing wakes it earlier.
        for (auto next = Clock::now(); ! shared.waiting.empty();)
        {
            next = std::max (next + std::chrono::milliseconds (readerPeriodMs), Clock::now());
            guard.unlock();
            std::this_thread::sleep_until (next);
            guard.lock();

            auto waiting = shared.waiting;
            guard.unlock();
            for (const auto& weak : waiting)
                if (auto state = weak.lock())
                    Serve (state);
            guard.lock();

            DropIdle (shared.waiting);
        }
        shared.running = false;
    }

    // Reader's lock held.
    static void DropIdle (std::vector<std::weak_ptr<State>>& waiting)
    {
        const auto now = Clock::now();
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [now] (const std::weak_ptr<State>& weak) {
                           const auto state = weak.lock();
                           if (state == nullptr)
                               return true;
                           const std::lock_guard<std::mutex> guard (state->lock);
                           const bool idle = state->stopping || (! state->poll && now - state->lastPollAsked > pollPause);
                           state->withReader = ! idle;
                           return idle;
                       }),
                       waiting.end());
    }

    static void Serve (const std::shared_ptr<State>& state)
    {
        std::function<ReportSource()> source;
        Clock::time_point deadline;
        std::uint64_t id = 0;
        {
            const std::lock_guard<std::mutex> guard (state->lock);
            if (state->stopping || ! state->poll)
                return;
            source = state->poll->source;
            deadline = state->poll->deadline;
            id = state->poll->id;
        }

        const auto from = source();
        auto reports = state->reports.Receive (from.port, from.deviceIp, 0);
        if (reports.empty() && Clock::now() < deadline)
            return;

        PollDone done;
        {
            const std::lock_guard<std::mutex> guard (state->lock);
            if (state->stopping || ! state->poll || state->poll->id != id)
                return;
            done = std::move (state->poll->done);
            state->poll.reset();
        }
        if (auto followUp = done (std::move (reports)))
            Enqueue (state, std::move (followUp));
    }
};

//==============================================================================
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
    Enqueue (state, std::move (job));
    EnsureWorker();
}

void DeviceConnection::Enqueue (const std::shared_ptr<State>& state, Job job)
{
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        if (state->stopping)
            return;
        state->jobs.push_back (std::move (job));
    }
    state->wake.notify_one();
}

void DeviceConnection::Poll (std::function<ReportSource()> source, PollDone done, int windowMs)
{
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        if (state->stopping)
            return;
        state->lastPollAsked = Clock::now();
        state->poll = State::WaitingPoll { std::move (source),
                                           std::move (done),
                                           state->lastPollAsked + std::chrono::milliseconds (windowMs),
                                           ++state->lastPollId };
    }
    Reader::Add (state);
}

void DeviceConnection::Stop()
{
    std::deque<Job> dropped;
    std::optional<State::WaitingPoll> droppedPoll;
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        state->stopping = true;
        dropped.swap (state->jobs);
        droppedPoll.swap (state->poll);
    }
    state->wake.notify_one();
    // The dropped jobs and poll (and what they hold) go here, outside the lock.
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

        job();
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
