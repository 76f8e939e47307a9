/*
 * Checks on the message thread that a newly built processor already has its knobs, knob 8 among
 * them.
 */
#include "Core/PluginProcessor.h"

#include "ProcessorFixture.h"
#include "UI/Knob.h"

using ProcessorLifetime = ProcessorFixture;

TEST_F (ProcessorLifetime, ExistsWithKnobsAndParametersAfterConstruction)
{
    onMessageThread ([&] {
        EXPECT_TRUE (processor->AreKnobsCreated());
        EXPECT_NE (processor->GetKnob (8), nullptr);
    });
}
