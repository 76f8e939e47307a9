#pragma once

#include <mutex>

/** A value that several threads read and write as a whole (texts, images):
    every access takes the lock, and readers get a copy. Any thread. */
template <typename Value>
class Guarded
{
public:
    Guarded() = default;

    explicit Guarded (Value initial)
        : value (std::move (initial))
    {
    }

    Value Get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return value;
    }

    void Set (Value newValue)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        value = std::move (newValue);
    }

private:
    mutable std::mutex mutex;
    Value value {};
};
