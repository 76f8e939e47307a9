// The Windows side of the test isolation, for the test programs that run under wine. A Windows
// process cannot make a network namespace of its own, so the run is started inside one
// (scripts/windows-tests); here the process only checks that it sees nothing but that private
// network, and gives every test its own user folders.
#include "Isolation.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <shlobj.h>

namespace
{
std::string processHome;
int homeCounter = 0;

[[noreturn]] void Fail (const std::string& what)
{
    std::fprintf (stderr, "TEST ISOLATION FAILED: %s. Refusing to run tests unisolated.\n", what.c_str());
    std::fflush (stderr);
    std::abort();
}

/** The addresses the test network may have (host byte order): loopback and the runner's veth
    pair in 10.77.0.0/16. */
bool IsTestAddress (unsigned long address)
{
    return (address >> 24) == 127 || (address >> 16) == ((10u << 8) | 77u);
}

// Plain system calls here, not our platform layer: the test host links no plug-in code.
void CheckOnlyTestNetworkExists()
{
    if (std::getenv ("KWD_ISOLATED") == nullptr)
        Fail ("not started inside a private network namespace (scripts/windows-tests)");

    ULONG size = 0;
    std::vector<unsigned char> table;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int call = 0; call < 5 && result == ERROR_INSUFFICIENT_BUFFER; ++call)
    {
        table.assign (size + 1, 0);
        result = ::GetIpAddrTable (reinterpret_cast<MIB_IPADDRTABLE*> (table.data()), &size, FALSE);
    }
    if (result != NO_ERROR)
        Fail ("cannot list the addresses");

    const auto* rows = reinterpret_cast<const MIB_IPADDRTABLE*> (table.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i)
        if (! IsTestAddress (::ntohl (rows->table[i].dwAddr)))
            Fail ("an address outside the test network is visible");
}

std::string ShellFolder (int folder)
{
    char path[MAX_PATH + 1] = {};
    return SUCCEEDED (::SHGetFolderPathA (nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : "";
}

/** The wine prefix's user shell folders name %KWD_TEST_HOME% (scripts/windows-tests), so they
    follow this variable of our own process. */
void PointUserFoldersAt (const std::string& home)
{
    std::filesystem::create_directories (home + "\\AppData\\Local");
    std::filesystem::create_directories (home + "\\Documents");
    ::SetEnvironmentVariableA ("KWD_TEST_HOME", home.c_str());

    if (ShellFolder (CSIDL_LOCAL_APPDATA) != home + "\\AppData\\Local" || ShellFolder (CSIDL_PERSONAL) != home + "\\Documents")
        Fail ("the user folders do not follow KWD_TEST_HOME");
}
} // namespace

namespace TestIsolation
{
void IsolateProcess()
{
    CheckOnlyTestNetworkExists();

    char temp[MAX_PATH + 1] = {};
    if (::GetTempPathA (sizeof (temp), temp) == 0)
        Fail ("no temporary folder");

    processHome = std::string (temp) + "kwd-test-" + std::to_string (::GetCurrentProcessId());
    std::error_code ignored;
    std::filesystem::remove_all (processHome, ignored);
    if (! std::filesystem::create_directories (processHome))
        Fail ("cannot create a temporary home");
}

std::string FreshHome()
{
    const auto home = processHome + "\\home" + std::to_string (++homeCounter);
    PointUserFoldersAt (home);
    return home;
}

const std::string& ProcessHome()
{
    return processHome;
}

void RemoveProcessHome()
{
    std::error_code ignored;
    if (! processHome.empty())
        std::filesystem::remove_all (processHome, ignored);
}
} // namespace TestIsolation
