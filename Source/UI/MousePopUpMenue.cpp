/*
 * Turns a right-button press on the editor into a popup menu and carries out the chosen entry
 * later. ShowMenu builds the menu from a fresh copy of the found device names. Its callback
 * reaches this object only through the weak alive token and passes the id to SetResult, whose 20
 * ms timer runs TakeResult once. ChangeDevice reads that copy, so a device id names the entry that
 * was shown, not whatever the discovery holds by then.
 */
#include "MousePopUpMenue.h"

#include "AboutUs.h"
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Core/WriteLog.h"
#include "InWindowMenu.h"
#include "MessageBoxes.h"
#include "Network/CallHome.h"
#include "Platform/IPv4Address.h"
#include "Platform/WebBrowser.h"
#include "SecondaryWindows.h"
#include "Settings_Document.h"

MousePopUpMenue::MousePopUpMenue (std::shared_ptr<GlobalData> globalDataToUse,
                                  std::shared_ptr<const ProductProfile> profileToUse,
                                  std::shared_ptr<SecondaryWindows> windowsToUse,
                                  juce::Component& editorToServe)
    : globalData (std::move (globalDataToUse)),
      profile (std::move (profileToUse)),
      windows (std::move (windowsToUse)),
      editor (editorToServe)
{
}

MousePopUpMenue::~MousePopUpMenue()
{
    // With the timer stopped, a result still waiting is never carried out.
    stopTimer();

    // A menu is modal, so the one that is open is this editor's.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void MousePopUpMenue::mouseDown (const juce::MouseEvent& event)
{
    // The buttons of this press, not of whatever the mouse does by the time it is handled.
    if (! event.mods.isRightButtonDown())
        return;
    // A menu that is open lies inside the editor's window, so presses on it may reach this
    // listener too.
    if (globalData->displayState == presetPage || menuOpen)
        return;
    ShowMenu();
}

juce::PopupMenu MousePopUpMenue::BuildMenu()
{
    // Read once, so the copy and the submenu agree on one count; slots above it are cleared, so
    // names from an earlier build do not linger (count 3: slots 1 to 3 filled, 4 to 10 emptied).
    const auto count = globalData->deviceNameCount.load();
    for (int i = 1; i <= maxDevices; ++i)
        deviceList[(size_t) i] = i <= count ? globalData->deviceNames.Get (i) : std::string();

    // An entry left out keeps its place: the ids of the following entries do not move.
    const auto current = globalData->GetIp();
    juce::PopupMenu devices;
    // Device j gets id 30 + j, so with count 3 and the current device in slot 2 the submenu holds
    // ids 31 and 33.
    for (int j = 1; j <= juce::jmin (count, maxDevices); ++j)
        if (deviceList[(size_t) j] != current)
            devices.addItem (firstDeviceId - 1 + j, juce::String (deviceList[(size_t) j]));

    const auto product = juce::String (profile->productName);
    juce::PopupMenu menu;
    menu.addItem (showIpAddressId, "Show IP Adress");
    menu.addItem (openInBrowserId, "Open " + product + " in browser");
    menu.addSubMenu ("Change " + product, devices);
    menu.addSeparator();
    menu.addItem (searchForUpdateId, "Search for update");
    menu.addSeparator();
    menu.addItem (preferencesId, "Preferences");
    menu.addSeparator();
    menu.addItem (aboutId, "About");
    return menu;
}

void MousePopUpMenue::ShowMenu()
{
    menuOpen = true;
    // The token dies with this object, so lock fails and a late callback does nothing; a dismissed
    // menu reports id 0, which matches no entry.
    BuildMenu().showMenuAsync (InWindowMenuOptions (editor), [weakMenu = std::weak_ptr<MousePopUpMenue*> (aliveToken)] (int id) {
        if (const auto menu = weakMenu.lock())
        {
            (*menu)->menuOpen = false;
            (*menu)->SetResult (id);
        }
    });
}

void MousePopUpMenue::SetResult (int id)
{
    resultId = id;
    resultPending = true;
    // The action runs on the timer's tick, outside the menu's callback; a second result before
    // that tick replaces the first.
    startTimer (20);
}

void MousePopUpMenue::timerCallback()
{
    stopTimer();
    TakeResult();
}

void MousePopUpMenue::TakeResult()
{
    // Cleared before dispatching, so a direct call and the timer's tick never carry out one result
    // twice.
    if (! std::exchange (resultPending, false))
        return;

    switch (resultId)
    {
        case showIpAddressId:
            ShowIpAddress();
            return;
        case openInBrowserId:
            OpenInBrowser();
            return;
        case searchForUpdateId:
            SearchForUpdate();
            return;
        case preferencesId:
            ShowPreferences();
            return;
        case aboutId:
            ShowAbout();
            return;
        default:
            break;
    }
    // Ids 31 to 40 become entries 1 to 10: id 35 gives entry 5.
    if (resultId >= firstDeviceId && resultId <= lastDeviceId)
        ChangeDevice (resultId - (firstDeviceId - 1));
}

void MousePopUpMenue::ShowIpAddress()
{
    globalData->messageBoxes->ShowMessage (juce::MessageBoxIconType::NoIcon, "IP address", juce::String (globalData->GetIp()));
}

void MousePopUpMenue::OpenInBrowser()
{
    // Only ever the page of a device address, whatever the settings file held.
    const auto address = globalData->GetIp();
    if (Platform::ParseIPv4 (address))
        WebBrowser::Open (juce::URL ("http://" + juce::String (address)));
}

void MousePopUpMenue::SearchForUpdate()
{
    CallHome (globalData, profile).ManuelUpdate();
}

void MousePopUpMenue::ShowPreferences()
{
    auto window = std::make_unique<Settings_Document> (juce::String (profile->productName) + " Preferences", juce::Colours::white, globalData);
    windows->Add (std::move (window)).ShowAtMouse (Settings_Document::windowWidth, Settings_Document::windowHeight, false);
}

void MousePopUpMenue::ShowAbout()
{
    auto window = std::make_unique<AboutUs> ("About", juce::Colours::white, juce::String (globalData->GetSerial()), juce::String (profile->versionText));
    windows->Add (std::move (window)).ShowAtMouse (AboutUs::windowWidth, AboutUs::windowHeight, true);
}

void MousePopUpMenue::ChangeDevice (int n)
{
    // Rejects numbers outside 1 to 10 and slots the last build left empty.
    if (n < 1 || n > maxDevices || deviceList[(size_t) n].empty())
        return;

    const auto address = deviceList[(size_t) n];
    WriteLog (20 + n, juce::String (address), "MousePopUpMenue", 222, profile->productName);
    // Only the master instance writes slot 1 of the instance addresses; every instance then takes
    // over the device.
    if (globalData->isMaster)
        globalData->instanceIps.Set (1, address);
    globalData->TakeOverDevice (address);
}
