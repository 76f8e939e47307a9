/*
 * Setters of the shared record: each stores its value first and then raises the matching Flag, so
 * a poller that takes the flag reads the new value. Settings changes end in WriteGuiSettings,
 * which formats GuiSettingsText and passes it to the installed writer; before one is set nothing
 * is written.
 */
#include "GlobalData.h"

#include "Conversions.h"
#include "WriteLog.h"
#include "UI/MessageBoxes.h"

GlobalData::GlobalData (std::shared_ptr<const ProductProfile> profileToUse)
    : messageBoxes (std::make_shared<MessageBoxes>()),
      lastKnobSendTimeMs (juce::Time::currentTimeMillis()),
      profile (std::move (profileToUse))
{
}

void GlobalData::SetIp (std::string newIp)
{
    deviceIp.Set (newIp);

    // Each octet is shown digit by digit, every digit followed by a blank; an
    // address with fewer parts repeats its last part.
    std::string remaining = newIp;
    for (auto& octet : ipOctets)
    {
        const auto dot = remaining.find ('.');
        const auto part = remaining.substr (0, dot);

        std::string spaced;
        for (auto c : part)
            spaced += std::string (1, c) + " ";
        octet.Set (spaced);

        if (dot != std::string::npos)
            remaining = remaining.substr (dot + 1);
    }
}

void GlobalData::SetSerial (std::string newSerial)
{
    serial.Set (std::move (newSerial));

    if (profile->productName == "Nebelhornkapellchen" || profile->productName == "Wellenbrecher")
        WriteGuiSettings();
}

void GlobalData::SetZeroPreset (bool shouldIgnoreZeroStates)
{
    zeroPreset = shouldIgnoreZeroStates;
    WriteGuiSettings();
}

void GlobalData::SetKnobResolution (float newResolution)
{
    knobResolution = newResolution;
    WriteGuiSettings();
}

void GlobalData::SetGuiSize (float newSize)
{
    guiSize = newSize;
    WriteGuiSettings();
}

void GlobalData::SetFps (int newFps)
{
    // Guards the division below; the period comes from integer division, e.g. 30 fps gives 1000 /
    // 30 = 33 ms and 7 fps gives 142 ms.
    if (newFps <= 0)
        return;

    fps = newFps;
    framePeriodMs = 1000 / newFps;
    guiSettingsDirty.Raise();
}

bool GlobalData::SaveGuiSettingsIfChanged()
{
    // Take clears the flag in the same atomic step, so a SetFps that arrives during the write
    // raises it again and the next call writes once more.
    if (! guiSettingsDirty.Take())
        return false;

    WriteGuiSettings();
    return true;
}

std::string GlobalData::GuiSettingsText() const
{
    // Every line ends with a semicolon and CR LF; the knob resolution is cast to int, so the
    // default 0.001 is written as 0.
    const auto line = [] (const char* key, const std::string& value) { return key + value + ";\r\n"; };

    return line ("Size = ", FloatToString (guiSize))
           + line ("Knob Resolution = ", IntToString ((int) knobResolution.load()))
           + line ("Serial = ", serial.Get())
           + line ("FPS = ", IntToString (fps))
           + line ("ZeroPreset = ", zeroPreset ? "1" : "0")
           + line ("MonoMode = ", monoMode ? "1" : "0");
}

void GlobalData::WriteGuiSettings()
{
    // Get hands out a copy of the writer, so the call runs outside the lock and a slow writer does
    // not block SetGuiSettingsWriter.
    if (const auto writer = guiSettingsWriter.Get())
        writer (GuiSettingsText());
}

void GlobalData::SetDeviceFinderDone()
{
    WriteLog (100, "device finder done gesetzt", "GlobalData", 1827, profile->productName);
    deviceFinderPending = false;
}

void GlobalData::TakeOverDevice (std::string address)
{
    SetIp (std::move (address));
    newIpRequest.Raise();
}

void GlobalData::ChooseDevice (std::string address)
{
    // Stored before the pending flag clears: a waiting hand-out reads it right after.
    chosenIp.Set (address);
    choiceTakeOver.Raise();
    TakeOverDevice (std::move (address));
    deviceSearchRunning = 0;
    // Cleared last, after the address, both takeover flags and the search count are in place, so a
    // thread waiting on choicePending sees the whole choice.
    choicePending.Clear();
}

void GlobalData::CancelChoice()
{
    chosenIp.Set ({});
    connected.Clear();
    SetDeviceFinderDone();
    deviceSearchRunning = 0;
    choicePending.Clear();
}

void GlobalData::SetPleaseExit()
{
    const std::lock_guard<std::mutex> lock (exitLock);
    WriteLog (0, "Please quit right now!", "GlobalData", 1590, sharedLogFolder);
    pleaseExit = true;
}

bool GlobalData::BeginUnlessExiting (const std::function<void()>& begin)
{
    // The lock is held while begin runs, so SetPleaseExit waits for it; begin must not call
    // SetPleaseExit or BeginUnlessExiting, as the same non-recursive mutex would be locked twice.
    const std::lock_guard<std::mutex> lock (exitLock);
    if (pleaseExit)
        return false;
    begin();
    return true;
}

void GlobalData::RequestPresetSave (juce::String path)
{
    presetSavePath.Set (std::move (path));
    savePresetRequest.Raise();
}

void GlobalData::RequestPresetLoad (std::string path)
{
    presetLoadPath.Set (std::move (path));
    loadPresetRequest.Raise();
}

void GlobalData::SetConnected()
{
    // connected is raised before connectionChanged, so a poller that takes the change flag already
    // finds connected set.
    connected.Raise();
    connectionChanged.Raise();
}

void GlobalData::SetBrightness (float newBrightness)
{
    brightness = newBrightness;
    brightnessChanged.Raise();
}

void GlobalData::SetKnobValue (int index, float value)
{
    if (index < 0 || index >= knobSlots)
        return;

    // The value first, so that whoever takes the flag reads the new value.
    knobValue[(size_t) index] = value;
    knobValueChanged[(size_t) index].Raise();
}

void GlobalData::SetSwitchState (int entry, int value)
{
    if (entry < 0 || entry >= (int) switchState.size())
        return;

    switchState[(size_t) entry] = value;
    switchChanged[(size_t) entry].Raise();
}

void GlobalData::SetAutoGain (bool shouldBeOn)
{
    autoGain = shouldBeOn;
    autoGainChanged.Raise();
}
