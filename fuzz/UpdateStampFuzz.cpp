// "UpdateSettings.ini": any bytes in the stamp file the daily update check reads.
#include "FuzzSupport.h"

#include "Network/CallHome.h"
#include "Platform/UserFolders.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto profile = std::make_shared<KlangwolkendeckeProfile>();
    static const auto globalData = std::make_shared<GlobalData> (profile);
    static const auto stamp = UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt/Weichbild/UpdateSettings.ini");

    Fuzz::WriteInputFile (stamp, data, size);
    CallHome callHome (globalData, profile);
    const auto result = callHome.LoadFile();
    Fuzz::Require (result == 1 || result == -5 || result == -10, "a damaged stamp counts as none");
    Fuzz::Require (result != -5 || size == 0, "only an empty file is an empty stamp");
    if (size > 0) // no bytes: no file (the input's writer deletes it)
        Fuzz::Require ((result == 1) == CallHome::ReadStamp (Fuzz::Text (data, size)).has_value(), "the file's reader reads the bytes as they are");

    // The gate, due or not, leaves a stamp that its next call reads as today's.
    const auto today = juce::Time (2026, 11, 13, 12, 0);
    callHome.calling (today);
    Fuzz::Require (! callHome.calling (today), "the gate opens once a day");
    return 0;
}
