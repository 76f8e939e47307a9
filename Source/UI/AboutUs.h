#pragma once

#include "SecondaryWindow.h"

/** The about window: the maker's logo on a dark blue band, the plug-in's version, the serial
    of the device as it was when the window opened, a link to the maker's site and "Close".
    Each "About" choice opens one more; 300 x 300, not resizable. Message thread. */
class AboutUs : public SecondaryWindow,
                private juce::Button::Listener
{
public:
    static constexpr int windowWidth = 300;
    static constexpr int windowHeight = 300;

    AboutUs (const juce::String& title, juce::Colour background, const juce::String& serial, const juce::String& version);
    ~AboutUs() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::String& GetVersionText() const noexcept { return versionText; }
    const juce::String& GetSerialText() const noexcept { return serialText; }
    juce::Button& GetCloseButton() noexcept { return closeButton; }
    juce::HyperlinkButton& GetLink() noexcept { return *link; }

private:
    void buttonClicked (juce::Button* button) override;

    const juce::String versionText;
    const juce::String serialText;
    juce::TextButton closeButton { "new button" };
    juce::HyperlinkButton* link = nullptr; // the window's owned content
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutUs)
};
