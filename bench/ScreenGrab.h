#pragma once

#include <cstdint>
#include <vector>

/** What the display server shows of a window: its pixels as they are on screen, the
    windows of a plug-in embedded in it included (a component snapshot of a host's editor
    window shows none of those). Without X headers, so JUCE code can include it. Any thread;
    uses a display connection of its own. */
namespace ScreenGrab
{
/** The window's pixels (0xRRGGBB, row by row), width x height from its top left; empty
    while it is not shown. */
std::vector<std::uint32_t> Window (unsigned long window, int width, int height);
} // namespace ScreenGrab
