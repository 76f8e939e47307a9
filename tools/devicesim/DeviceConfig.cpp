/*
 * Builds the default knob table: rows 0, 1 to 6 and 9 are set, and every other row stays
 * value-initialised.
 */
#include "DeviceConfig.h"

namespace DeviceSim
{
KnobRows DeviceConfig::DefaultRows()
{
    KnobRows defaults {};
    defaults[0] = { 1, 1, 0, 0, false };
    for (int id = 1; id <= 6; ++id)
        defaults[std::size_t (id)] = { 128, 255, 0, 0, false };
    defaults[9] = { 80, 100, 0, 0, false };
    return defaults;
}
} // namespace DeviceSim
