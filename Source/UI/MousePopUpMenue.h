#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>

class GlobalData;
class SecondaryWindows;
struct ProductProfile;

/** The editor's right-click menu: the device's address, its web page, switching the instance
    to another device the master found, the update check on demand, the preferences and the
    about box.

    The editor makes it listen to itself and every child. The menu is shown inside the editor's
    window with the editor as its target, so it closes when the editor goes, and its result
    never reaches a menu that is gone; the result is carried out by the menu's own 20 ms
    timer, which runs only while a result waits (an idle editor wakes for nothing). Windows
    it opens belong to the instance's secondary windows. Message thread. */
class MousePopUpMenue : public juce::MouseListener,
                        private juce::Timer
{
public:
    enum ItemId
    {
        showIpAddressId = 8,
        openInBrowserId = 9,
        searchForUpdateId = 12,
        preferencesId = 13,
        aboutId = 20,
        firstDeviceId = 31, // device j of the list has the id 30 + j
        lastDeviceId = 40
    };
    static constexpr int maxDevices = 10;
    static constexpr int presetPage = 30;

    /** The editor shows the menu from its mouse presses. */
    MousePopUpMenue (std::shared_ptr<GlobalData> globalDataToUse,
                     std::shared_ptr<const ProductProfile> profileToUse,
                     std::shared_ptr<SecondaryWindows> windowsToUse,
                     juce::Component& editorToServe);
    ~MousePopUpMenue() override;

    /** A right-button press anywhere on the editor opens the menu, unless the preset page shows. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Takes a copy of the found-device list and builds the menu from it (the current device
        left out, at most ten entries, ids kept in place). */
    juce::PopupMenu BuildMenu();

    /** Builds the menu and shows it at the mouse, inside the editor's window. */
    void ShowMenu();

    /** Carries out a result that waits (what the timer does). */
    void TakeResult();

    /** Stores a menu result as the menu's callback does and starts the timer that carries it out. */
    void SetResult (int id);

    void ShowIpAddress();
    void OpenInBrowser();
    void SearchForUpdate();
    void ShowPreferences();
    void ShowAbout();

    /** Makes entry n (1 to 10) of the copied list this instance's device. */
    void ChangeDevice (int n);

private:
    void timerCallback() override;

    std::shared_ptr<GlobalData> globalData;
    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<SecondaryWindows> windows;
    juce::Component& editor;

    bool resultPending = false;
    int resultId = 0;
    bool menuOpen = false;

    // The shown menu's callback holds this weakly: no result reaches a menu that is gone.
    std::shared_ptr<MousePopUpMenue*> aliveToken = std::make_shared<MousePopUpMenue*> (this);
    std::array<std::string, maxDevices + 1> deviceList; // entry 0 stays empty

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MousePopUpMenue)
};
