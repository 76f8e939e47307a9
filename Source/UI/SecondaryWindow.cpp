#include "SecondaryWindow.h"

SecondaryWindow::SecondaryWindow (const juce::String& title, juce::Colour background)
    : DocumentWindow (title, background, juce::DocumentWindow::allButtons, false)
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

    // The native window is made once, when everything it is made from is set: each change of
    // title bar or always-on-top on a window already on the desktop makes it anew, and the
    // framework shows each new one at once, wherever it is, and gives it the focus. Such a
    // window flashed and went, and the focus went with it or to the window beneath: Escape
    // then closed nothing.
    setResizable (false, false);
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    setBounds ((int) mouse.x, (int) mouse.y, width, height);
    addToDesktop();
    setVisible (true);
    if (bringToFront)
        toFront (true);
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
