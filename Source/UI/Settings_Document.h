#pragma once

#include "SecondaryWindow.h"

#include <memory>

class GlobalData;
class Settings_Device;
class Settings_Plugin;

/** The preferences window: the tabs "Device" (Settings_Device) and "Plugin"
    (Settings_Plugin), the first selected. It works on GlobalData alone and may outlive the
    editor; each "Preferences" choice opens one more. Message thread. */
class Settings_Document : public SecondaryWindow
{
public:
    static constexpr int windowWidth = 420;
    static constexpr int windowHeight = 240;

    Settings_Document (const juce::String& title, juce::Colour background, std::shared_ptr<GlobalData> globalDataToUse);
    ~Settings_Document() override;

    void paint (juce::Graphics& g) override;

    /** Keeps the tabs where they are. */
    void resized() override {}

    juce::TabbedComponent& GetTabs() noexcept { return *tabs; }
    Settings_Device& GetDevicePage() noexcept;
    Settings_Plugin& GetPluginPage() noexcept;

private:
    std::shared_ptr<GlobalData> globalData;
    juce::TabbedComponent* tabs = nullptr; // the window's owned content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings_Document)
};
