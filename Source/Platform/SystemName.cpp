/*
 * Picks the OS name at compile time; any platform but Windows or macOS reports Linux.
 */
#include "SystemName.h"

#include <juce_core/juce_core.h>

namespace SystemName
{
const char* Get()
{
#if JUCE_WINDOWS
    return "Windows";
#elif JUCE_MAC
    return "macOS";
#else
    return "Linux";
#endif
}
} // namespace SystemName
