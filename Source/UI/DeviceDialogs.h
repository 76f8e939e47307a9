#pragma once

#include "DeviceChoiceDialog.h"
#include "FocusRingLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GlobalData;
class SecondaryWindows;
struct ProductProfile;

/** The device-choice dialogs of one editor: the owners of its list dialogs (the
    more-than-one-device and all-occupied dialogs share deviceChoiceWindow, the
    where-is-my-device dialog has whereIsMyWindow) and the connect dialog it opens into its
    instance's secondary windows.

    The owners belong to this editor alone: another instance's dialog is never closed or read
    here. A new dialog for an owner replaces the one it held (which hands the pending choice
    on); closing the editor destroys its list dialogs, and a dialog destroyed before it was
    answered takes the cancel path. Message thread. */
class DeviceDialogs
{
public:
    DeviceDialogs (std::shared_ptr<GlobalData> globalDataToUse,
                   std::shared_ptr<const ProductProfile> profileToUse,
                   std::shared_ptr<SecondaryWindows> windowsToUse);
    ~DeviceDialogs();

    /** The editor timer's dialog step: takes the four requests in the order more-than-one,
        where-is-my-device, where-is-my-friend, all-occupied and opens a dialog for each. */
    void OpenRequestedDialogs();

    /** The editor timer's result steps: acts on the answered list dialogs. */
    void TakeResults();

    int ShowMoreThenOneDevice();
    int ShowAllDevicesOccupied();
    int ShowWhereIsMyDevice();
    int ShowWhereIsMyFriend();

    /** The open dialog of an owner, or null. */
    DeviceChoiceDialog* GetDeviceChoiceWindow() const noexcept { return deviceChoiceWindow.get(); }
    DeviceChoiceDialog* GetWhereIsMyWindow() const noexcept { return whereIsMyWindow.get(); }

private:
    void Open (std::unique_ptr<DeviceChoiceDialog>& owner, DeviceChoiceDialog::Kind kind, juce::LookAndFeel& lookAndFeel);
    static void TakeResult (std::unique_ptr<DeviceChoiceDialog>& owner);

    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<SecondaryWindows> windows;

    // Outlive the dialogs that use them: the editor's look for the more-than-one-device
    // dialog, the framework's default for the others, each with a visible keyboard focus.
    FocusRingLookAndFeel<juce::LookAndFeel_V3> okLookAndFeel;
    FocusRingLookAndFeel<juce::LookAndFeel_V4> defaultLookAndFeel;
    std::unique_ptr<DeviceChoiceDialog> deviceChoiceWindow;
    std::unique_ptr<DeviceChoiceDialog> whereIsMyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceDialogs)
};
