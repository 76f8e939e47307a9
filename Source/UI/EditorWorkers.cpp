#include "EditorWorkers.h"

#include "Core/DetachedWorker.h"
#include "Network/DeviceAnswer.h"
#include "Network/TCPIP.h"
#include "Network/UpdateOrRepair.h"
#include "Platform/MemoryTrim.h"
#include "UI/EditorImages.h"

#include <future>

namespace
{
constexpr std::size_t macTextLength = 17;
} // namespace

EditorWorkers::EditorWorkers (std::shared_ptr<GlobalData> globalDataToUse,
                              std::shared_ptr<TCPIP> tcpipToUse,
                              std::shared_ptr<const ProductProfile> profileToUse,
                              std::shared_ptr<EditorImages> imagesToUse)
    : globalData (std::move (globalDataToUse)),
      tcpip (std::move (tcpipToUse)),
      profile (std::move (profileToUse)),
      images (std::move (imagesToUse))
{
}

bool EditorWorkers::Start (const char* name, void (EditorWorkers::*body)())
{
    return DetachedWorker::Start (name, [self = shared_from_this(), body] { ((*self).*body)(); });
}

//==============================================================================
void EditorWorkers::StartImageLoader (float guiSize)
{
    wantedSize = guiSize;
    if (loaderRunning.exchange (true))
        return; // the running loader looks at the wanted size before it ends
    if (! Start ("Load Images", &EditorWorkers::LoadImages))
    {
        loaderRunning = false;
        // No pictures, but the editor leaves its loading page.
        picturesReady.Raise();
        logoReady.Raise();
    }
}

void EditorWorkers::LoadImages()
{
    float made = 0.0f;
    do
    {
        do
        {
            made = wantedSize;
            LoadImagesFor (made);
        } while (! closing && wantedSize != made);
        loaderRunning = false;
        // A size asked for after the last test but before the flag fell is this loader's,
        // unless a new loader has taken it.
    } while (! closing && wantedSize != made && ! loaderRunning.exchange (true));
}

void EditorWorkers::LoadImagesFor (float guiSize)
{
    // The knob strip and the logo are the longest to make: each on a worker of its own
    // while this one makes the small pictures. The logo is handed over as soon as it is
    // there (the loading page turns it), the other pictures together once the knob strip
    // is. Both are awaited here, so that the loader has ended only when nothing is made
    // for this editor any more.
    auto logoStrip = std::async (std::launch::async, [this, guiSize] {
        logo.Set (images->LogoStrip (guiSize, &closing));
        logoReady.Raise();
        if (onPicturesReady)
            onPicturesReady();
    });
    auto strip = std::async (std::launch::async, [this, guiSize] { return images->KnobStrip (guiSize, &closing); });

    // Between pictures the loader gives up as soon as its editor has gone.
    Pictures loaded;
    if (! closing)
    {
        loaded.frontPlate = images->FrontPlate (guiSize);
        loaded.frontPlateGrey = images->FrontPlateGrey (guiSize);
        loaded.frame = images->Frame();
        loaded.meterFace = images->MeterFace();
        loaded.meterFaceGrey = images->MeterFaceGrey();
        loaded.lamp = images->Lamp();
        loaded.powerSwitch = images->PowerSwitch();
        loaded.sadFace = images->SadFace();
    }
    loaded.knobStrip = strip.get();

    pictures.Set (std::move (loaded));
    picturesReady.Raise();
    if (onPicturesReady)
        onPicturesReady();
    logoStrip.wait();

    // The full-size strips were decoded and let go: what they took goes back.
    MemoryTrim::ReturnFreedMemory();
}

std::optional<juce::Image> EditorWorkers::TakeLogo()
{
    if (! logoReady.Take())
        return std::nullopt;
    return logo.Get();
}

std::optional<EditorWorkers::Pictures> EditorWorkers::TakePictures()
{
    if (! picturesReady.Take())
        return std::nullopt;
    return pictures.Get();
}

//==============================================================================
bool EditorWorkers::StartFirmwareCheck()
{
    if (firmwareCheckStarted.TestAndSet())
        return false;
    return Start ("Firmware Check", &EditorWorkers::CheckFirmware);
}

void EditorWorkers::CheckFirmware()
{
    // Each check owns its object; it cannot be interrupted and runs to its end.
    auto check = std::make_unique<UpdateOrRepair> (tcpip, globalData, profile);
    firmwareResult = check->checkNebelhornFirmware();
    firmwareResultReady.Raise();
}

std::optional<int> EditorWorkers::TakeFirmwareResult()
{
    if (! firmwareResultReady.Take())
        return std::nullopt;
    return firmwareResult.load();
}

//==============================================================================
void EditorWorkers::RequestDeviceInfo()
{
    deviceInfoAgain.Raise();
    if (! deviceInfoRunning.exchange (true))
        if (! Start ("Device Info", &EditorWorkers::ReadDeviceInfo))
            deviceInfoRunning = false;
}

void EditorWorkers::ReadDeviceInfo()
{
    do
    {
        while (deviceInfoAgain.Take() && ! closing)
        {
            // A failed request leaves the labels as they are.
            if (tcpip->GetSite ("/dinfo", true) != TCPIP::success)
                continue;
            const auto text = DeviceAnswer::ReadMac (tcpip->GetResponse());
            if (text && text->size() == macTextLength)
            {
                mac.Set (*text);
                macReady.Raise();
            }
        }
        deviceInfoRunning = false;
        // A request that came after the last test but before the flag fell is this
        // worker's, unless a new worker has taken it.
    } while (deviceInfoAgain.IsSet() && ! closing && ! deviceInfoRunning.exchange (true));
}

std::optional<std::string> EditorWorkers::TakeMac()
{
    if (! macReady.Take())
        return std::nullopt;
    return mac.Get();
}
