// The host state: any bytes a host hands to setStateInformation.
#include "FuzzSupport.h"

#include "UI/Knob.h"

#include <cmath>

namespace
{
void RequireSaneKnobs (KlangwolkendeckeProcessor& processor)
{
    for (int i = 0; i < processor.GetProfile().knobCount; ++i)
    {
        const auto value = processor.GetKnob (i)->getValue();
        Fuzz::Require (value >= 0.0 && value <= 1.0, "a knob stays within 0 to 1");
        Fuzz::Require (std::isfinite (processor.GetGlobalData().knobValue[(size_t) i].load()), "a knob value for the device is finite");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = Fuzz::Processor();
    processor.setStateInformation (data, (int) size);
    Fuzz::RunPendingMessages();
    RequireSaneKnobs (processor);

    // Whatever was restored, the state saved now must restore to the same knobs:
    // that is what a host relies on when it saves and reopens a project.
    double before[KlangwolkendeckeProcessor::knobTotal] {};
    for (int i = 0; i < processor.GetProfile().knobCount; ++i)
        before[i] = processor.GetKnob (i)->getValue();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    Fuzz::RunPendingMessages();

    for (int i = 0; i < processor.GetProfile().knobCount; ++i)
        Fuzz::Require (processor.GetKnob (i)->getValue() == before[i], "a saved state restores the same knobs");
    return 0;
}
