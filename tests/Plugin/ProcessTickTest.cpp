#include "Plugin/ProcessTick.h"

#include "Plugin/PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Raises a request every tick takes, on every instance, and waits until all took it.
bool AllTick (const std::vector<std::unique_ptr<KlangwolkendeckeProcessor>>& processors)
{
    onMessageThread ([&] {
        for (const auto& processor : processors)
            processor->GetGlobalData().loadPresetRequest.Raise();
    });
    return waitUntil ([&] {
        for (const auto& processor : processors)
            if (processor->GetGlobalData().loadPresetRequest.IsSet())
                return false;
        return true;
    },
                      30000);
}
} // namespace

TEST (ProcessTick, OneClockRunsTheTickOfEveryInstanceAndForgetsClosedOnes)
{
    std::vector<std::unique_ptr<KlangwolkendeckeProcessor>> processors;
    onMessageThread ([&] {
        for (int i = 0; i < 3; ++i)
            processors.push_back (std::make_unique<KlangwolkendeckeProcessor>());
    });
    EXPECT_TRUE (AllTick (processors));

    // The middle one closes; the others go on.
    onMessageThread ([&] { processors.erase (processors.begin() + 1); });
    EXPECT_TRUE (AllTick (processors));

    // The clock stops with the last instance and starts again with the next.
    onMessageThread ([&] { processors.clear(); });
    onMessageThread ([&] { processors.push_back (std::make_unique<KlangwolkendeckeProcessor>()); });
    EXPECT_TRUE (AllTick (processors));
    onMessageThread ([&] { processors.clear(); });
}
