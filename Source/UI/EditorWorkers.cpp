#include "EditorWorkers.h"

#include "Core/DetachedWorker.h"
#include "Network/DeviceAnswer.h"
#include "Network/TCPIP.h"
#include "Network/UpdateOrRepair.h"
#include "UI/EditorImages.h"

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
void EditorWorkers::StartImageLoader()
{
    loaderRunning = true;
    if (! Start ("Load Images", &EditorWorkers::LoadImages))
    {
        loaderRunning = false;
        picturesReady.Raise(); // no pictures, but the editor leaves its loading page
    }
}

void EditorWorkers::LoadImages()
{
    logo.Set (images->LogoStrip());
    logoReady.Raise();

    // Between pictures the loader gives up as soon as its editor has gone.
    Pictures loaded;
    if (! closing)
    {
        loaded.frontPlate = images->FrontPlate();
        loaded.frontPlateGrey = images->FrontPlateGrey();
        loaded.sadFace = images->SadFace();
    }
    if (! closing)
        loaded.frame = images->Frame();
    if (! closing)
        loaded.knobStrip = images->KnobStrip();

    pictures.Set (std::move (loaded));
    picturesReady.Raise();
    loaderRunning = false;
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
