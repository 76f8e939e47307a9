/*
 * A fixed-size dialog that reports one answer to the shared data: Ok with a non-empty address
 * chooses that device, and every other end cancels. The buttons, the title-bar close and the
 * destructor all go through Answer, whose flag lets only the first call through.
 */
#include "MyAlertWindow.h"

#include "Core/GlobalData.h"

MyAlertWindow::MyAlertWindow (const juce::String& title,
                              juce::Colour background,
                              std::shared_ptr<GlobalData> globalDataToUse,
                              std::string deviceAddress,
                              const juce::String& message)
    : SecondaryWindow (title, background),
      globalData (std::move (globalDataToUse)),
      address (std::move (deviceAddress))
{
    okButton.setButtonText (TRANS ("Ok"));
    okButton.addListener (this);
    Component::addAndMakeVisible (okButton);

    cancelButton.setButtonText (TRANS ("Cancel"));
    cancelButton.addListener (this);
    Component::addAndMakeVisible (cancelButton);

    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setEditable (false, false, false);
    messageLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    messageLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    Component::addAndMakeVisible (messageLabel);

    ShowsKeyboardFocus (okButton);
    ShowsKeyboardFocus (cancelButton);
    // The window's own focus-ring look is set last and cleared in the destructor, before the
    // member it points to is destroyed.
    setLookAndFeel (&lookAndFeel);
}

MyAlertWindow::~MyAlertWindow()
{
    // Destroyed without an answer (the instance went): nothing may wait for this dialog.
    Answer (false);
    setLookAndFeel (nullptr);
}

void MyAlertWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void MyAlertWindow::resized()
{
    // The window keeps its size whatever resizes it from outside.
    if (getWidth() != windowWidth || getHeight() != windowHeight)
        setSize (windowWidth, windowHeight);

    // Fixed places in the 300 by 160 window: the label across the top, the two 88-wide buttons at
    // x 48 and 176.
    okButton.setBounds (48, 96, 88, 32);
    cancelButton.setBounds (176, 96, 88, 32);
    messageLabel.setBounds (24, 0, 264, 104);
    DocumentWindow::resized();
}

void MyAlertWindow::closeButtonPressed()
{
    Answer (false);
    CloseWindow();
}

void MyAlertWindow::buttonClicked (juce::Button* button)
{
    if (button != &okButton && button != &cancelButton)
        return;

    // Answer comes before CloseWindow, so the answer is given even if closing destroys the window;
    // the destructor's own call then finds the flag set.
    Answer (button == &okButton);
    CloseWindow();
}

void MyAlertWindow::Answer (bool ok)
{
    if (std::exchange (answered, true))
        return;

    // An empty address takes the cancel path even for Ok.
    if (ok && ! address.empty())
        globalData->ChooseDevice (address);
    else
        globalData->CancelChoice();
}
