#pragma once

#include <atomic>

/** A request flag shared between threads: one side raises it, the polling side
    takes it. Taking is one atomic exchange, so a raise that happens between the
    test and the clear is never lost. Any thread. */
class Flag
{
public:
    explicit Flag (bool initial = false) noexcept
        : value (initial)
    {
    }

    void Raise() noexcept { value.store (true); }
    void Clear() noexcept { value.store (false); }
    void Set (bool newValue) noexcept { value.store (newValue); }
    bool IsSet() const noexcept { return value.load(); }

    /** Clears the flag and tells whether it was set. */
    bool Take() noexcept { return value.exchange (false); }

    /** Sets the flag and tells whether it was set already. */
    bool TestAndSet() noexcept { return value.exchange (true); }

private:
    std::atomic<bool> value;
};
