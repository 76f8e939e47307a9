#include "../NetworkInterfaces.h"

#include "Winsock.h"

#include <iphlpapi.h>

#include <vector>

namespace Platform
{
namespace
{
/** Calls query (buffer, size) with a buffer that grows to the size the call asks for, at most
    five calls in all; tooSmall is the call's answer for a buffer that is too small. Empty when
    the call fails or is still not satisfied after the fifth call. */
template <typename Query>
std::vector<unsigned char> QueryGrowing (Query query, DWORD tooSmall)
{
    std::vector<unsigned char> buffer;
    ULONG size = 0;

    for (int call = 0; call < 5; ++call)
    {
        buffer.assign (size, 0);
        const auto result = query (buffer.empty() ? nullptr : buffer.data(), &size);

        if (result == NO_ERROR)
            return buffer;

        if (result != tooSmall || size == 0)
            break;
    }
    return {};
}

/** The adapter that owns address (host byte order), or none; the adapter list is a chain. */
const IP_ADAPTER_INFO* AdapterOf (const std::vector<unsigned char>& adapters, IPv4Address address)
{
    if (adapters.empty())
        return nullptr;

    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*> (adapters.data()); adapter != nullptr; adapter = adapter->Next)
        for (auto* entry = &adapter->IpAddressList; entry != nullptr; entry = entry->Next)
            if (ParseIPv4 (entry->IpAddress.String) == address)
                return adapter;

    return nullptr;
}
} // namespace

// Every row of the address table whose address belongs to an adapter: the loopback address has
// none, and neither has any row when the adapter list cannot be read.
std::vector<NetworkInterface> GetSystemInterfaces()
{
    const auto table = QueryGrowing ([] (unsigned char* buffer, ULONG* size) {
        return ::GetIpAddrTable (reinterpret_cast<MIB_IPADDRTABLE*> (buffer), size, FALSE);
    },
                                     ERROR_INSUFFICIENT_BUFFER);

    if (table.empty())
        return {};

    const auto adapters = QueryGrowing ([] (unsigned char* buffer, ULONG* size) {
        return ::GetAdaptersInfo (reinterpret_cast<IP_ADAPTER_INFO*> (buffer), size);
    },
                                        ERROR_BUFFER_OVERFLOW);

    const auto* rows = reinterpret_cast<const MIB_IPADDRTABLE*> (table.data());
    std::vector<NetworkInterface> result;

    for (DWORD i = 0; i < rows->dwNumEntries; ++i)
    {
        const auto& row = rows->table[i];
        const IPv4Address address { ntohl (row.dwAddr) };

        if (const auto* adapter = AdapterOf (adapters, address))
            result.push_back ({ adapter->Description, address, IPv4Address { ntohl (row.dwMask) }, row.dwBCastAddr != 0 });
    }

    return result;
}
} // namespace Platform
