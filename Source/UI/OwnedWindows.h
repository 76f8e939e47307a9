#pragma once

#include <algorithm>
#include <memory>
#include <vector>

/** Destroying the windows a list owns. Each leaves the list before it is destroyed: its
    destructor may end something that reaches back into the list. Message thread. */
namespace OwnedWindows
{
template <typename Window>
void Destroy (std::vector<std::unique_ptr<Window>>& windows, const void* window)
{
    const auto found = std::find_if (windows.begin(), windows.end(), [&] (const auto& w) { return w.get() == window; });
    if (found == windows.end())
        return;

    auto destroyed = std::move (*found);
    windows.erase (found);
}

template <typename Window>
void DestroyAll (std::vector<std::unique_ptr<Window>>& windows)
{
    auto closing = std::move (windows);
    windows.clear();
    closing.clear();
}
} // namespace OwnedWindows
