#pragma once

#include "FocusRingLookAndFeel.h"
#include "SecondaryWindow.h"

#include <memory>

class GlobalData;
class Settings_Device;
class Settings_Plugin;

/** The preferences window: the tabs "Device" (Settings_Device) and "Plugin"
    (Settings_Plugin), the first selected. It works on GlobalData alone and may outlive the
    editor; each "Preferences" choice opens one more. Tab reaches the two tab buttons and
    every control of the page shown, and Escape closes the window as its close button does.
    Message thread. */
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
    // The framework's default look, with a visible keyboard focus; outlives the content.
    FocusRingLookAndFeel<juce::LookAndFeel_V4> lookAndFeel;
    std::shared_ptr<GlobalData> globalData;
    juce::TabbedComponent* tabs = nullptr; // the window's owned content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings_Document)
};
