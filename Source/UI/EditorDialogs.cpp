// What the editor opens besides its pages: the device-choice dialogs with their results,
// the pop-up menu, the preset page and the daily plug-in update check. Each step here is
// one request of the timer or the constructor.
#include "PluginEditor.h"

#include "Core/DetachedWorker.h"
#include "Core/GlobalData.h"
#include "Network/CallHome.h"
#include "Plugin/PluginProcessor.h"
#include "UI/DeviceDialogs.h"
#include "UI/MousePopUpMenue.h"

void KlangwolkendeckeEditor::TakeDialogResults()
{
    deviceDialogs->TakeResults();
}

void KlangwolkendeckeEditor::ShowRequestedDialogs()
{
    deviceDialogs->OpenRequestedDialogs();
}

// The right-click menu: a mouse listener on the editor and every child.
std::unique_ptr<juce::MouseListener> KlangwolkendeckeEditor::CreatePopUpMenu()
{
    return std::make_unique<MousePopUpMenue> (owner.ShareGlobalData(), owner.ShareProfile(), owner.GetSecondaryWindows(), *this);
}

// The preset page: the preset browser and the save field (page 30).
std::unique_ptr<PresetMain> KlangwolkendeckeEditor::CreatePresetPage()
{
    return std::make_unique<PresetMain> (profile, globalData);
}

// The daily plug-in update check, started when the editor opens; it asks the server at most
// once a day and may outlive the editor (it holds what it uses).
void KlangwolkendeckeEditor::StartPluginUpdateCheck()
{
    auto callHome = std::make_shared<CallHome> (owner.ShareGlobalData(), owner.ShareProfile());
    DetachedWorker::Start ("Update Check", [callHome] { callHome->AutomaticUpdate(); });
}
