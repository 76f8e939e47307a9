#pragma once

#include "Core/Flag.h"
#include "Core/Guarded.h"
#include "UI/EditorImages.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class GlobalData;
class TCPIP;
struct ProductProfile;

/** The editor's background work: the image loader, the device firmware check and the
    device-information request that fills the MAC labels. Workers only compute: each holds
    this object (and through it the client, the record and the pictures) by shared ownership
    and leaves its result here, where the editor's timer takes it on the message thread. No
    worker touches a component, and the editor never waits for one: when it closes it only
    tells them (Close), and they end after their current step.
    Threads: the Start and Request calls and the Take calls come from the message thread;
    StartFirmwareCheck from any thread. */
class EditorWorkers : public std::enable_shared_from_this<EditorWorkers>
{
public:
    /** The pictures the loader hands to the editor, made for one GUI size. */
    struct Pictures
    {
        juce::Image frontPlate, frontPlateGrey, frame, knobStrip, sadFace, meterFace, meterFaceGrey;
        EditorImages::ButtonPictures lamp, powerSwitch;
    };

    EditorWorkers (std::shared_ptr<GlobalData> globalDataToUse,
                   std::shared_ptr<TCPIP> tcpipToUse,
                   std::shared_ptr<const ProductProfile> profileToUse,
                   std::shared_ptr<EditorImages> imagesToUse);

    //==============================================================================
    /** Starts the image loader for the pictures at this GUI size: the knob strip and the
        logo animation each on a worker of their own, the small pictures on the loader;
        the pictures are handed over as soon as the knob strip is there, the logo when it
        is. Called again with another size (the GUI size changed) while the loader runs,
        the loader makes the pictures for that size next; the editor keeps showing the
        ones it has until then. */
    void StartImageLoader (float guiSize);

    /** Called on the loader's thread whenever it has handed over pictures or the logo, so
        that the editor takes them at once instead of at its next tick. Set before the
        first StartImageLoader; the callback may not assume the editor still exists. */
    void SetOnPicturesReady (std::function<void()> callback) { onPicturesReady = std::move (callback); }

    /** The logo animation, as soon as it is made for the last size asked. */
    std::optional<juce::Image> TakeLogo();

    /** The other pictures, when they are made for the last size asked (once per size). */
    std::optional<Pictures> TakePictures();

    //==============================================================================
    /** Starts the firmware check unless one was started for this editor already (one
        atomic test-and-set); true when this call started it. Any thread. */
    bool StartFirmwareCheck();
    bool WasFirmwareCheckStarted() const noexcept { return firmwareCheckStarted.IsSet(); }

    /** The check's result (UpdateDevice::Result), once, when it has ended. */
    std::optional<int> TakeFirmwareResult();

    //==============================================================================
    /** Asks the device for its "/dinfo" answer on a worker; a request while one runs is
        carried out again when it ends. */
    void RequestDeviceInfo();

    /** The MAC address text of the last answer that held a whole one (17 characters). */
    std::optional<std::string> TakeMac();

    //==============================================================================
    /** The editor is going: results are no longer wanted, the loader stops after its
        current picture (the two filmstrips between their frames). Returns at once. */
    void Close() noexcept { closing = true; }

    /** True while the image loader decodes. Any thread. */
    bool IsLoaderRunning() const noexcept { return loaderRunning; }

private:
    //==============================================================================
    void LoadImages();
    void LoadImagesFor (float guiSize);
    void CheckFirmware();
    void ReadDeviceInfo();
    bool Start (const char* name, void (EditorWorkers::*body)());

    const std::shared_ptr<GlobalData> globalData;
    const std::shared_ptr<TCPIP> tcpip;
    const std::shared_ptr<const ProductProfile> profile;
    const std::shared_ptr<EditorImages> images;

    std::atomic<bool> closing { false };
    std::atomic<bool> loaderRunning { false };
    std::atomic<float> wantedSize { 0.0f };

    Guarded<juce::Image> logo;
    Flag logoReady;
    Guarded<Pictures> pictures;
    Flag picturesReady;
    std::function<void()> onPicturesReady;

    Flag firmwareCheckStarted;
    std::atomic<int> firmwareResult { 0 };
    Flag firmwareResultReady;

    std::atomic<bool> deviceInfoRunning { false };
    Flag deviceInfoAgain;
    Guarded<std::string> mac;
    Flag macReady;

    JUCE_DECLARE_NON_COPYABLE (EditorWorkers)
};
