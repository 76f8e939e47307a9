/*
 * Checks the index before taking the lock, since the list length never changes; each read or write
 * then holds the mutex, and Get returns a copy of the entry.
 */
#include "DeviceList.h"

std::string DeviceList::Get (int index) const
{
    if (! IsValidIndex (index))
        return {};

    const std::lock_guard<std::mutex> lock (mutex);
    return entries[(size_t) index];
}

bool DeviceList::Set (int index, std::string text)
{
    if (! IsValidIndex (index))
        return false;

    const std::lock_guard<std::mutex> lock (mutex);
    entries[(size_t) index] = std::move (text);
    return true;
}

void DeviceList::Clear()
{
    const std::lock_guard<std::mutex> lock (mutex);
    entries.fill ({});
}
