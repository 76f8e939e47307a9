// The processor's 5 ms tick: it carries out the requests left in GlobalData.
#include "PluginProcessor.h"

void KlangwolkendeckeProcessor::Tick()
{
    tickRunning = true;

    if (globalData->loadPresetRequest.Take())
        LoadCustomPreset (globalData->presetLoadPath.Get());

    if (globalData->savePresetRequest.Take())
        SafeCustomPreset();

    StartAutomaticDeviceSearch();
    CreateKnobsAndParameters();
    StartDeviceCheck();

    tickRunning = false;
}
