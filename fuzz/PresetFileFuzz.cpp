// The preset file: any bytes in a file the preset page asks to load.
#include "FuzzSupport.h"

#include "UI/Knob.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = Fuzz::Processor();
    // The input is written as Preset.fxb, and its full path is passed to LoadCustomPreset.
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Preset.fxb");
    Fuzz::WriteInputFile (file, data, size);

    processor.LoadCustomPreset (file.getFullPathName().toStdString());
    // Pending messages run first, so asynchronous updates caused by the load are reflected before
    // the check.
    Fuzz::RunPendingMessages();

    // Whatever the file held, every knob must end in 0..1 and its device value must be finite.
    for (int i = 0; i < processor.GetProfile().knobCount; ++i)
    {
        const auto value = processor.GetKnob (i)->getValue();
        Fuzz::Require (value >= 0.0 && value <= 1.0, "a knob stays within 0 to 1");
        Fuzz::Require (std::isfinite (processor.GetGlobalData().knobValue[(size_t) i].load()), "a knob value for the device is finite");
    }
    return 0;
}
