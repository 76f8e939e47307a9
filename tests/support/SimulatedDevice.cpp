/*
 * Starts kwd-devicesim as a separate process and drives it through one loopback connection that
 * the program opens back to a listener whose port is passed as --control. Start spawns the
 * program, accepts its connection and expects the line "ready". Each command after that is one
 * text line, answered by lines that ReadLine cuts from the buffer received, where bytes past a
 * newline wait for the next call. Stop sends quit, reads until the connection closes, then
 * collects ended child processes on Linux.
 */
#include "SimulatedDevice.h"

#include "ControlProtocol.h"
#include "DeviceOptions.h"

#include <cstdlib>

#if JUCE_WINDOWS
#include "Platform/Windows/WindowsApi.h"
#include <windows.h>
#else
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace
{
constexpr int startTimeoutMs = 30000;  // an ASan program on a loaded 2-core machine starts slowly
constexpr int answerTimeoutMs = 30000; // beyond the time a command itself waits

/** Where kwd-devicesim is: the variable the Windows test runner sets, else the Linux build's. */
std::string ProgramPath()
{
    // A set, non-empty KWD_DEVICESIM wins over the build's path; an empty result makes Start fail.
    if (const char* path = std::getenv ("KWD_DEVICESIM"); path != nullptr && *path != '\0')
        return path;
#ifdef KWD_DEVICESIM_PROGRAM
    return KWD_DEVICESIM_PROGRAM;
#else
    return {};
#endif
}

std::vector<std::string> ProgramArguments (const DeviceSim::DeviceConfig& config, int controlPort)
{
    auto arguments = DeviceSim::ArgumentsFor (config);
    // The port tells the program where to connect back.
    arguments.insert (arguments.end(), { "--control", std::to_string (controlPort) });
    return arguments;
}

#if JUCE_WINDOWS
/** A command line that gives the program exactly these arguments. */
std::wstring CommandLine (const std::string& program, const std::vector<std::string>& arguments)
{
    // The Linux path as wine's drive Z: shows it.
    juce::String line = "\"Z:" + juce::String (program).replaceCharacter ('/', '\\') + "\"";
    // Each argument is quoted, with inner quotes backslash-escaped, so a"b arrives as the single
    // argument a"b.
    for (const auto& argument : arguments)
        line << " \"" << juce::String (argument).replace ("\"", "\\\"") << "\"";
    return line.toWideCharPointer();
}

/** Wine starts a Linux program through CreateProcess, detached: it hands back no process or
    standard handles, so the control connection alone tells when the program runs and ends. */
bool StartProgram (const std::string& program, const std::vector<std::string>& arguments)
{
    auto line = CommandLine (program, arguments);
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process {};
    // line.data() is passed because CreateProcessW may write into its command-line buffer, so it
    // must be writable.
    if (! ::CreateProcessW (nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;

    // Nothing waits on these handles, so they are closed at once rather than leaked.
    for (auto handle : { process.hProcess, process.hThread })
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            ::CloseHandle (handle);
    return true;
}

void ReapProgram() {}
#else
// Children spawned and not yet collected by waitpid.
std::vector<pid_t> unreaped;

bool StartProgram (const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv { const_cast<char*> (program.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    pid_t pid = 0;
    if (::posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    unreaped.push_back (pid);
    return true;
}

/** Collects the programs that have ended (their control connections closed). */
void ReapProgram()
{
    std::vector<pid_t> running;
    // With WNOHANG, waitpid returns 0 while the child still runs, so only those pids are kept;
    // with {10, 11} where 10 has ended, 11 alone remains.
    for (const auto pid : unreaped)
        if (::waitpid (pid, nullptr, WNOHANG) == 0)
            running.push_back (pid);
    unreaped = std::move (running);
}
#endif
} // namespace

SimulatedDevice::SimulatedDevice (DeviceSim::DeviceConfig configToUse)
    : config (std::move (configToUse))
{
}

SimulatedDevice::~SimulatedDevice()
{
    Stop();
}

bool SimulatedDevice::Start()
{
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free port, which getBoundPort then reads.
    if (! listener.createListener (0, "127.0.0.1"))
        return Fail ("no control port");

    const auto program = ProgramPath();
    if (program.empty() || ! StartProgram (program, ProgramArguments (config, listener.getBoundPort())))
        return Fail ("cannot start kwd-devicesim (" + program + "): set KWD_DEVICESIM");

    if (listener.waitUntilReady (true, startTimeoutMs) != 1)
        return Fail ("kwd-devicesim did not connect within " + std::to_string (startTimeoutMs) + " ms");
    control.reset (listener.waitForNextConnection());
    if (control == nullptr)
        return Fail ("kwd-devicesim did not connect");

    // Any other first line is reported as the error; nullopt means the connection closed or the
    // time ran out.
    const auto greeting = ReadLine (startTimeoutMs);
    if (greeting != "ready")
    {
        // control is set by now, so Stop sends quit and waits for the program to close its
        // sockets.
        Stop();
        return Fail (greeting ? *greeting : "kwd-devicesim ended without a word");
    }
    return true;
}

void SimulatedDevice::Stop()
{
    // A second call, or a call after a failed Start, does nothing.
    if (control == nullptr)
        return;

    // The program closes the connection once its device has closed every socket.
    Send ("quit\n");
    // Lines are discarded until ReadLine gives nullopt: the program closed the connection, or no
    // line came within answerTimeoutMs.
    while (ReadLine (answerTimeoutMs))
    {
    }
    control.reset();
    // Leftover bytes are dropped so that a restarted device does not read old answers.
    received.clear();
    ReapProgram();
}

void SimulatedDevice::SetFaults (const DeviceSim::DeviceFaults& faults)
{
    std::string command = "faults";
    for (const auto& argument : DeviceSim::FaultArguments (faults))
        command += " " + argument;
    Ask (command);
}

std::vector<DeviceSim::HttpRequest> SimulatedDevice::GetRequests()
{
    std::vector<DeviceSim::HttpRequest> requests;
    const auto header = Ask ("requests");
    // The count follows the first space, as in "requests 3"; with no space, npos + 1 wraps to 0
    // and atoi of the whole word gives 0. Lines that do not parse are still consumed, just not
    // returned.
    const auto count = header ? std::atoi (header->substr (header->find (' ') + 1).c_str()) : 0;
    for (int i = 0; i < count; ++i)
        if (const auto line = ReadLine (answerTimeoutMs))
            if (const auto request = DeviceSim::Control::ParseRequest (*line))
                requests.push_back (*request);
    return requests;
}

int SimulatedDevice::GetDiscoveryRequestCount()
{
    const auto answer = Ask ("discovery");
    // -1 tells no answer apart from zero requests.
    return answer ? std::atoi (answer->c_str()) : -1;
}

bool SimulatedDevice::WaitForRequests (std::size_t count, int timeoutMs)
{
    return Ask ("wait-requests " + std::to_string (count) + " " + std::to_string (timeoutMs)) == "yes";
}

bool SimulatedDevice::WaitForDiscoveryRequests (int count, int timeoutMs)
{
    return Ask ("wait-discovery " + std::to_string (count) + " " + std::to_string (timeoutMs)) == "yes";
}

std::optional<std::string> SimulatedDevice::Ask (const std::string& command)
{
    if (control == nullptr)
        return std::nullopt;
    if (! Send (command + "\n"))
        return std::nullopt;
    return ReadLine (answerTimeoutMs);
}

bool SimulatedDevice::Send (const std::string& line)
{
#if JUCE_WINDOWS
    return control->write (line.data(), (int) line.size()) == (int) line.size();
#else
    // A program that has ended (its device failed to start) must not end the test by SIGPIPE.
    return ::send (control->getRawSocketHandle(), line.data(), line.size(), MSG_NOSIGNAL) == (ssize_t) line.size();
#endif
}

std::optional<std::string> SimulatedDevice::ReadLine (int timeoutMs)
{
    // The counter is unsigned, so the difference below stays right across a wrap of the counter.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (const auto end = received.find ('\n'); end != std::string::npos)
        {
            auto line = received.substr (0, end);
            received.erase (0, end + 1);
            return line;
        }

        // Past the deadline the unsigned difference turns negative as an int and ends the wait.
        const auto left = (int) (deadline - juce::Time::getMillisecondCounter());
        if (control == nullptr || left <= 0 || control->waitUntilReady (true, left) != 1)
            return std::nullopt;

        char bytes[4096];
        // Reads whatever has arrived, up to the buffer's size, without waiting for the buffer to
        // fill.
        const auto count = control->read (bytes, (int) sizeof (bytes), false);
        // 0 means the peer closed the connection; a negative count is an error.
        if (count <= 0)
            return std::nullopt;
        received.append (bytes, (size_t) count);
    }
}

bool SimulatedDevice::Fail (const std::string& why)
{
    // Returning false lets callers write return Fail (...).
    error = why;
    return false;
}
