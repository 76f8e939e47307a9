#include "SecondaryWindow.h"

SecondaryWindow::SecondaryWindow (const juce::String& title, juce::Colour background)
    : DocumentWindow (title, background, juce::DocumentWindow::allButtons, true)
{
    // The keys belong to the controls: a window that takes the focus hands it to its first.
    setWantsKeyboardFocus (false);
}

void SecondaryWindow::ShowAtMouse (int width, int height, bool bringToFront)
{
    auto& desktop = juce::Desktop::getInstance();
    auto mouse = desktop.getMainMouseSource().getScreenPosition();
    if (desktop.getGlobalScaleFactor() != 1.0f)
        mouse /= desktop.getGlobalScaleFactor();

    setBounds ((int) mouse.x, (int) mouse.y, width, height);
    setResizable (false, false);
    setUsingNativeTitleBar (true);
    setVisible (true);
    if (bringToFront)
        toFront (true);
    setAlwaysOnTop (true);
}

void SecondaryWindow::CloseWindow()
{
    setVisible (false);
    if (closer)
        closer (*this);
}

void SecondaryWindow::closeButtonPressed()
{
    CloseWindow();
}

bool SecondaryWindow::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return DocumentWindow::keyPressed (key);

    // The same path as the close button, answer included (the connect dialog's "Cancel").
    closeButtonPressed();
    return true;
}
