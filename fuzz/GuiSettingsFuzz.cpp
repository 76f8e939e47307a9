// "GuiSettings.txt": any bytes in the file that the processor reads at start-up.
#include "FuzzSupport.h"

#include <cmath>

namespace
{
// Members are built in declaration order, so the profile exists before the data that takes it, and
// both before the loader that keeps pointers to them; each input gets a fresh Instance.
struct Instance
{
    std::shared_ptr<const ProductProfile> profile = std::make_shared<KlangwolkendeckeProfile>();
    GlobalData data { profile };
    SafeAndLoad files { &data, profile.get() };

    Instance() { data.isMaster = true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Instance instance;
    // The input bytes become the whole settings file before anything loads it.
    Fuzz::WriteInputFile (instance.files.SettingsFolder().getChildFile ("GuiSettings.txt"), data, size);

    const auto result = instance.files.LoadNebelhornGuiSettings();
    Fuzz::Require (result == 1 || result == -5, "a damaged file is read as far as it goes");

    const auto& read = instance.data;
    Fuzz::Require (std::isfinite (read.guiSize.load()) && read.guiSize >= 0.0f && read.guiSize <= 5.0f, "the size stays within what the editor shows");
    Fuzz::Require (read.knobResolution >= 0.0f && read.knobResolution <= 1000.0f, "the knob resolution stays within 0 to 1000");
    // The period uses integer division: an fps of 60 must give 16 ms, and 7 gives 142.
    Fuzz::Require (read.fps > 0 && read.framePeriodMs == 1000 / read.fps, "the frame rate has its period");

    // Reading rewrote the file from what it read: the next start must read the same.
    if (result == 1)
    {
        // Nothing is written here, so this load reads the file the first load left behind in the
        // same settings folder.
        Instance next;
        next.files.LoadNebelhornGuiSettings();
        Fuzz::Require (next.data.knobResolution == read.knobResolution, "the knob resolution reads back");
        Fuzz::Require (next.data.GetSerial() == read.GetSerial(), "the serial reads back");
        Fuzz::Require (next.data.zeroPreset == read.zeroPreset, "the zero-preset option reads back");
    }
    return 0;
}
