#pragma once

#include "FocusRingLookAndFeel.h"
#include "SecondaryWindow.h"

#include <memory>
#include <string>

class GlobalData;

/** The connect dialog ("Where is my Friend?"): a message and the buttons "Ok" and "Cancel"
    through which the user decides whether the instance takes the one device the search found
    instead of the one it expected.

    "Ok" takes over the device the message is about (the address given to the constructor, not
    whatever the discovery holds by then); every other end (Cancel, the title-bar close, the
    window destroyed with its instance) takes the cancel path, so the search never stays
    pending. Answers once. By keyboard the focus starts on "Ok" and shows a ring, Tab moves
    it to "Cancel", Enter presses the focused button and Escape answers "Cancel". Message
    thread. */
class MyAlertWindow : public SecondaryWindow,
                      private juce::Button::Listener
{
public:
    static constexpr int windowWidth = 300;
    static constexpr int windowHeight = 160;

    MyAlertWindow (const juce::String& title,
                   juce::Colour background,
                   std::shared_ptr<GlobalData> globalDataToUse,
                   std::string deviceAddress,
                   const juce::String& message);
    ~MyAlertWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The title-bar close button answers "Cancel". */
    void closeButtonPressed() override;

    /** The address "Ok" takes. */
    const std::string& GetDeviceAddress() const noexcept { return address; }
    juce::Button& GetOkButton() noexcept { return okButton; }
    juce::Button& GetCancelButton() noexcept { return cancelButton; }
    const juce::Label& GetMessageLabel() const noexcept { return messageLabel; }

private:
    void buttonClicked (juce::Button* button) override;
    void Answer (bool ok);

    std::shared_ptr<GlobalData> globalData;
    const std::string address;
    bool answered = false;

    FocusRingLookAndFeel<juce::LookAndFeel_V3> lookAndFeel;
    juce::TextButton okButton { "new button" };
    juce::TextButton cancelButton { "new button" };
    juce::Label messageLabel { "new label" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAlertWindow)
};
