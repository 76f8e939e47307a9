#pragma once

#include <array>
#include <mutex>
#include <string>

/** One of the record's fixed lists of 99 device texts (addresses or names).
    Indexes outside 0 to 98 are refused: reads give an empty text and writes
    change nothing. Any thread; readers get copies. */
class DeviceList
{
public:
    static constexpr int size = 99;

    /** Entry index, or an empty text for an index outside the list. */
    std::string Get (int index) const;

    /** Stores the text; false (and nothing written) for an index outside the list. */
    bool Set (int index, std::string text);

    /** Empties every entry. */
    void Clear();

    static bool IsValidIndex (int index) noexcept { return index >= 0 && index < size; }

private:
    mutable std::mutex mutex;
    std::array<std::string, size> entries;
};
