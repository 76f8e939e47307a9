// What the processor does with the rows of a device report: any report reaches the device
// link as a report poll hands it over, then the tick's steps run on it (the device's knob
// values taken over, one synchronisation). The input's first byte chooses whether the
// values are taken over first; the rest is the report.
#include "FuzzSupport.h"

#include "UI/Knob.h"

#include <cmath>

struct ReportRowsProbe
{
    static void TakeReport (KlangwolkendeckeProcessor& processor, const std::string& text)
    {
        processor.link->TakeReports ({ text }, processor.link->generation);
        processor.link->TakeMeterLevels(); // the tick would hand them to the meters
    }
};

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& processor = Fuzz::Processor();
    ReportRowsProbe::TakeReport (processor, Fuzz::Text (data + 1, size - 1));
    if (data[0] % 2 == 1)
        processor.AdoptDeviceKnobValues();
    processor.SnapshotKnobValues();
    processor.SyncKnobsWithDevice();
    Fuzz::RunPendingMessages();

    const auto& globalData = processor.GetGlobalData();
    for (int i = 0; i < processor.GetProfile().knobCount; ++i)
    {
        const auto value = processor.GetKnob (i)->getValue();
        Fuzz::Require (value >= 0.0 && value <= 1.0, "a knob stays within 0 to 1");
        Fuzz::Require (processor.getParameter (i) >= 0.0f && processor.getParameter (i) <= 1.0f, "what the host reads stays within 0 to 1");
        Fuzz::Require (std::isfinite (globalData.knobValue[(size_t) i].load()), "a knob value for the device is finite");
    }
    Fuzz::Require (std::isfinite (globalData.brightness.load()) && std::isfinite (globalData.brightnessMax.load()) && std::isfinite (globalData.brightnessMin.load()),
                   "the brightness and its range are finite");
    return 0;
}
