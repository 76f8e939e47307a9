#include "TestWatchdog.h"

#include "TestSteps.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#if defined(__linux__)
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace
{
using Clock = std::chrono::steady_clock;

// Below ctest's limit of 60 s per test, so the test program still says where it was.
constexpr auto testLimit = std::chrono::seconds (50);
constexpr auto endLimit = std::chrono::seconds (15);
// Not 124: the runners use that for a program that their own timeout had to end.
constexpr int hungExitCode = 86;

struct Watch
{
    std::mutex lock;
    std::string phase;             // guarded by lock; empty while nothing is watched
    Clock::time_point deadline {}; // guarded by lock
};

Watch& TheWatch()
{
    // Never destroyed: the watching thread may still read it while the process ends.
    static auto* watch = new Watch();
    return *watch;
}

void Arm (std::string phase, Clock::duration limit)
{
    auto& watch = TheWatch();
    const std::lock_guard<std::mutex> guard (watch.lock);
    watch.phase = std::move (phase);
    watch.deadline = Clock::now() + limit;
}

void Disarm()
{
    auto& watch = TheWatch();
    const std::lock_guard<std::mutex> guard (watch.lock);
    watch.phase.clear();
}

#if defined(__linux__)
/** gdb, when the machine has it, attached to this process for the stacks of all threads. */
void PrintThreadStacks()
{
    const auto pid = std::to_string (::getpid());
    const char* const args[] = { "gdb", "-p", pid.c_str(), "-batch", "-nx", "-q", "-ex", "set pagination off", "-ex", "thread apply all bt 30", nullptr };
    pid_t child = 0;
    if (::posix_spawnp (&child, "gdb", nullptr, nullptr, const_cast<char* const*> (args), environ) != 0)
    {
        std::fprintf (stderr, "(no gdb on this machine for the thread stacks)\n");
        return;
    }
    int status = 0;
    ::waitpid (child, &status, 0);
}
#else
void PrintThreadStacks()
{}
#endif

[[noreturn]] void ReportHangAndEnd (const std::string& phase)
{
    const auto steps = TestSteps::Describe();
    std::fprintf (stderr, "\nTEST WATCHDOG: %s did not end in time.\n%s", phase.c_str(), steps.empty() ? "(no step reached)\n" : steps.c_str());
    std::fflush (stderr);
    PrintThreadStacks();
    std::fflush (stdout);
    std::fflush (stderr);
    std::_Exit (hungExitCode);
}

void WatchForever()
{
    for (;;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
        auto& watch = TheWatch();
        std::string phase;
        {
            const std::lock_guard<std::mutex> guard (watch.lock);
            if (watch.phase.empty() || Clock::now() < watch.deadline)
                continue;
            phase = watch.phase;
        }
        ReportHangAndEnd (phase);
    }
}

class MarkTests : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo& test) override
    {
        TestSteps::Clear();
        Arm (std::string ("the test ") + test.test_suite_name() + "." + test.name(), testLimit);
    }

    void OnTestEnd (const testing::TestInfo&) override { Disarm(); }
};
} // namespace

namespace TestWatchdog
{
testing::TestEventListener* Start()
{
#if defined(__linux__)
    // Lets the debugger that prints the stacks attach to this process (Yama's ptrace scope).
    ::prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
    std::thread (WatchForever).detach();
    return new MarkTests();
}

void ProcessEnding()
{
    Arm ("the end of the process after its last test", endLimit);
}
} // namespace TestWatchdog
