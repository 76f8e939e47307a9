// What the editor opens besides its pages: the device-choice dialogs with their results,
// the pop-up menu, the preset page and the daily plug-in update check. Each step here is
// one request of the timer or the constructor.
#include "PluginEditor.h"

#include "Core/GlobalData.h"

void KlangwolkendeckeEditor::TakeDialogResults()
{
    if (std::exchange (wrongSerialResultReady, false))
        AlertWrongSerialMoreDevicesResult (wrongSerialResult);
    if (std::exchange (moreThenOneResultReady, false))
        AlertMoreThenOneDeviceResult (moreThenOneResult);
}

// The device-choice dialogs: the timer takes each request flag of GlobalData::dialogRequests
// and calls the matching step. Not built yet: a request is taken and no dialog opens.
void KlangwolkendeckeEditor::ShowMoreThenOneDevice() {}
void KlangwolkendeckeEditor::ShowWhereIsMyDevice() {}
void KlangwolkendeckeEditor::ShowWhereIsMyFriend() {}
void KlangwolkendeckeEditor::ShowAllDevicesOccupied() {}
void KlangwolkendeckeEditor::AlertMoreThenOneDeviceResult (int) {}
void KlangwolkendeckeEditor::AlertWrongSerialMoreDevicesResult (int) {}

// The right-click menu: a mouse listener on the editor and every child. None yet.
std::unique_ptr<juce::MouseListener> KlangwolkendeckeEditor::CreatePopUpMenu()
{
    return nullptr;
}

// The preset page: the preset browser and the save field (page 30).
std::unique_ptr<PresetMain> KlangwolkendeckeEditor::CreatePresetPage()
{
    return std::make_unique<PresetMain> (profile, globalData);
}

// The daily plug-in update check, started when the editor opens. Not built yet.
void KlangwolkendeckeEditor::StartPluginUpdateCheck() {}
