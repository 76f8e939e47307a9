#pragma once

#include <string>

namespace TestIsolation
{
/** Moves the whole test process into a private network namespace of its own,
    with only the loopback interface up, and a private mount namespace (so a
    test may mount a file system no other process sees), and points HOME at a
    fresh temporary folder. Must run first thing in main, before any thread starts (namespaces
    are per thread and inherited only by threads created later). Aborts the
    process with a message when isolation is impossible: a test must never run
    where it could reach a real network or the user's folders. */
void IsolateProcess();

/** Gives the current test a fresh temporary HOME below the process's own one. */
std::string FreshHome();

/** The temporary folder made for this process; removed by RemoveProcessHome. */
const std::string& ProcessHome();
void RemoveProcessHome();
} // namespace TestIsolation
