#pragma once

// Small measuring helpers the benchmark programs share. Any thread.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace BenchMeasures
{
using Clock = std::chrono::steady_clock;

/** Resident memory of this process. */
inline double ResidentMiB()
{
    std::ifstream statm ("/proc/self/statm");
    long totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return (double) residentPages * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

/** CPU time (user and system) this process has used so far. */
inline double CpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** CPU milliseconds per second of this process while the calling thread sleeps. */
inline double CpuMsPerSecondOver (double seconds)
{
    const auto startCpu = CpuSeconds();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    return (CpuSeconds() - startCpu) * 1000.0 / seconds;
}

inline double MsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** The value at that fraction of the sorted values (1.0: the largest). */
inline double Percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, (size_t) (fraction * (double) values.size()))];
}

inline double Median (std::vector<double> values)
{
    return Percentile (std::move (values), 0.5);
}
} // namespace BenchMeasures
