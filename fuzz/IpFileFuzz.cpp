// "IP.txt": any bytes in the file that holds the device address.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto profile = std::make_shared<KlangwolkendeckeProfile>();
    GlobalData globalData (profile);
    globalData.isMaster = true;
    SafeAndLoad files (&globalData, profile.get());

    // The input is written into the folder that SafeAndLoad itself reports, so LoadFiles finds
    // these bytes as IP.txt.
    const auto file = files.SettingsFolder().getChildFile ("IP.txt");
    Fuzz::WriteInputFile (file, data, size);

    // Any content must give 0 or 1. On 1, the stored address must equal the file's text as JUCE
    // reads it, unchanged.
    const auto result = files.LoadFiles (1);
    Fuzz::Require (result == 0 || result == 1, "a damaged file is read or ignored");
    if (result == 1)
        Fuzz::Require (globalData.GetIp() == file.loadFileAsString().toStdString(), "the address is passed on unchanged");
    return 0;
}
