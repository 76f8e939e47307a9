/*
 * Moves the test process into private network and mount namespaces, brings up loopback, checks
 * that no other interface is visible, and points HOME at a fresh temporary folder. IsolateProcess
 * sets the shared processHome that FreshHome and RemoveProcessHome build on, so it must run before
 * them. Every failed step goes through Fail, which aborts instead of returning.
 */
#include "Isolation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Empty until IsolateProcess runs; RemoveProcessHome does nothing while it is empty.
std::string processHome;
// Incremented before use and never reset, so the first per-test home is "home1" and each later
// call gets a new name.
int homeCounter = 0;

[[noreturn]] void Fail (const char* what)
{
    // Reports errno from the call that just failed; abort, not exit, so that no test runs
    // unisolated.
    std::fprintf (stderr, "TEST ISOLATION FAILED: %s (%s). Refusing to run tests unisolated.\n", what, std::strerror (errno));
    std::fflush (stderr);
    std::abort();
}

bool WriteFile (const char* path, const std::string& text)
{
    // No O_CREAT: the /proc files already exist, and open fails if one is missing.
    const auto fd = open (path, O_WRONLY);
    if (fd < 0)
        return false;
    const auto written = write (fd, text.data(), text.size());
    close (fd);
    // True only when the whole text went out in one write.
    return written == (ssize_t) text.size();
}

// A network namespace, and a mount namespace in which a test may mount a small file system
// (a full disk) that no other process sees.
void EnterNamespaces()
{
    // Tried first with the current privileges; only when that fails is a user namespace created.
    if (unshare (CLONE_NEWNET | CLONE_NEWNS) != 0)
    {
        // Without privileges: a user namespace first, in which we may own the others.
        const auto uid = getuid();
        const auto gid = getgid();
        if (unshare (CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0)
            Fail ("cannot create a private network and mount namespace");

        // The kernel requires setgroups to be denied before an unprivileged process may write
        // gid_map.
        WriteFile ("/proc/self/setgroups", "deny");
        // Maps the caller to root inside the namespace, one id wide: uid 1000 gives "0 1000 1".
        // Root there may configure loopback and mount.
        if (! WriteFile ("/proc/self/uid_map", "0 " + std::to_string (uid) + " 1")
            || ! WriteFile ("/proc/self/gid_map", "0 " + std::to_string (gid) + " 1"))
            Fail ("cannot map the user into the new namespace");
    }

    // The copied mounts may still share what is mounted on them with the system's: not any more.
    if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        Fail ("cannot make the mounts private");
}

void BringUpLoopback()
{
    const auto fd = socket (AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        Fail ("no socket for the loopback set-up");

    ifreq request {};
    // Copies at most IFNAMSIZ-1 bytes, so the zero from the {} initialisation stays as the
    // terminator.
    std::strncpy (request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl (fd, SIOCGIFFLAGS, &request) != 0)
        Fail ("cannot read the loopback flags");
    // Read, modify, write, so the interface's other flags are kept.
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    if (ioctl (fd, SIOCSIFFLAGS, &request) != 0)
        Fail ("cannot bring the loopback up");
    close (fd);
}

void CheckOnlyLoopbackExists()
{
    ifaddrs* list = nullptr;
    if (getifaddrs (&list) != 0)
        Fail ("cannot list the interfaces");

    // An interface can be listed several times, once per address; any name other than "lo" aborts.
    for (auto* entry = list; entry != nullptr; entry = entry->ifa_next)
        if (std::strcmp (entry->ifa_name, "lo") != 0)
            Fail ("an interface other than loopback is visible");

    freeifaddrs (list);
}

std::string MakeTempFolder (const std::string& pattern)
{
    // mkdtemp replaces the trailing XXXXXX in place, so it works on a copy.
    std::string path = pattern;
    if (mkdtemp (path.data()) == nullptr)
        Fail ("cannot create a temporary HOME");
    return path;
}
} // namespace

namespace TestIsolation
{
void IsolateProcess()
{
    EnterNamespaces();
    BringUpLoopback();
    CheckOnlyLoopbackExists();

    const char* tmp = std::getenv ("TMPDIR");
    // With TMPDIR unset this yields something like "/tmp/kwd-test-" followed by six random
    // characters.
    processHome = MakeTempFolder (std::string (tmp != nullptr ? tmp : "/tmp") + "/kwd-test-XXXXXX");
    setenv ("HOME", processHome.c_str(), 1);
    // Without these variables, lookups that follow the XDG convention fall back to folders below
    // the new HOME.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}

std::string FreshHome()
{
    // For example, processHome + "/home1" on the first call.
    const auto home = processHome + "/home" + std::to_string (++homeCounter);
    if (mkdir (home.c_str(), 0700) != 0)
        Fail ("cannot create a per-test HOME");
    setenv ("HOME", home.c_str(), 1);
    return home;
}

const std::string& ProcessHome()
{
    return processHome;
}

void RemoveProcessHome()
{
    // The error_code overload keeps remove_all from throwing; its failures are ignored.
    std::error_code ignored;
    if (! processHome.empty())
        std::filesystem::remove_all (processHome, ignored);
}
} // namespace TestIsolation
