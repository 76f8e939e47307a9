/*
 * Opens this editor's device dialogs when GlobalData requests them and acts on the answers to the
 * list dialogs. OpenRequestedDialogs takes each request and calls a Show method. The list dialogs
 * go through Open, which supersedes and replaces the owner's current dialog. The connect dialog
 * goes into the secondary windows. TakeResults finishes each answered dialog and empties its
 * owner.
 */
#include "DeviceDialogs.h"

#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "MyAlertWindow.h"
#include "SecondaryWindows.h"

DeviceDialogs::DeviceDialogs (std::shared_ptr<GlobalData> globalDataToUse,
                              std::shared_ptr<const ProductProfile> profileToUse,
                              std::shared_ptr<SecondaryWindows> windowsToUse)
    : globalData (std::move (globalDataToUse)),
      profile (std::move (profileToUse)),
      windows (std::move (windowsToUse))
{
}

DeviceDialogs::~DeviceDialogs()
{
    // Before the look and feel they use goes.
    deviceChoiceWindow.reset();
    whereIsMyWindow.reset();
}

void DeviceDialogs::OpenRequestedDialogs()
{
    // Each request is taken once per call. Both chooseDevice and allOccupied open into
    // deviceChoiceWindow, so when both are set in one step, the all-occupied dialog is opened last
    // and supersedes the more-than-one dialog.
    if (globalData->Request (GlobalData::DialogRequest::chooseDevice).Take())
        ShowMoreThenOneDevice();
    if (globalData->Request (GlobalData::DialogRequest::whereIsMyDevice).Take())
        ShowWhereIsMyDevice();
    if (globalData->Request (GlobalData::DialogRequest::whereIsMyFriend).Take())
        ShowWhereIsMyFriend();
    if (globalData->Request (GlobalData::DialogRequest::allOccupied).Take())
        ShowAllDevicesOccupied();
}

void DeviceDialogs::TakeResults()
{
    TakeResult (whereIsMyWindow);
    TakeResult (deviceChoiceWindow);
}

void DeviceDialogs::TakeResult (std::unique_ptr<DeviceChoiceDialog>& owner)
{
    if (owner == nullptr || ! owner->IsResultReady())
        return;
    // Finish comes before reset: a dialog destroyed unfinished would take the cancel path in its
    // destructor, but after Finish it does nothing more.
    owner->Finish();
    owner.reset();
}

int DeviceDialogs::ShowMoreThenOneDevice()
{
    Open (deviceChoiceWindow, DeviceChoiceDialog::Kind::moreThanOneDevice, okLookAndFeel);
    return 1;
}

int DeviceDialogs::ShowAllDevicesOccupied()
{
    Open (deviceChoiceWindow, DeviceChoiceDialog::Kind::allOccupied, defaultLookAndFeel);
    return 1;
}

int DeviceDialogs::ShowWhereIsMyDevice()
{
    Open (whereIsMyWindow, DeviceChoiceDialog::Kind::whereIsMyDevice, defaultLookAndFeel);
    return 1;
}

void DeviceDialogs::Open (std::unique_ptr<DeviceChoiceDialog>& owner, DeviceChoiceDialog::Kind kind, juce::LookAndFeel& lookAndFeel)
{
    // The dialog it replaces hands its pending choice on to the new one.
    if (owner != nullptr)
        owner->Supersede();
    // The assignment destroys the old dialog after Supersede, so its destructor does not cancel
    // the choice the new one carries on. The look and feel is a member declared before the owners,
    // so it outlives the dialog.
    owner = std::make_unique<DeviceChoiceDialog> (kind, globalData, *profile, &lookAndFeel);
    owner->Show();
}

int DeviceDialogs::ShowWhereIsMyFriend()
{
    const auto product = juce::String (profile->productName);
    const auto message = "The " + product + " which you normally use couldn't be found, but another " + product + " was found. Do you want to connect to this one?";

    // The dialog keeps the address of the device the search asked about.
    auto dialog = std::make_unique<MyAlertWindow> ("Where is my Friend?", juce::Colours::white, globalData, globalData->friendIp.Get(), message);
    windows->Add (std::move (dialog)).ShowAtMouse (MyAlertWindow::windowWidth, MyAlertWindow::windowHeight, true);
    globalData->choicePending.Raise();
    return 1;
}
