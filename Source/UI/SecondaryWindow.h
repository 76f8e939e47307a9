#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A window that opens beside the editor (preferences, about box, connect dialog): a document
    window with a white background and all three title-bar buttons, placed at the mouse at a
    fixed size. It belongs to its instance's SecondaryWindows, which destroys it when it is
    closed or when the instance goes; it may outlive the editor. When the window gets the
    keyboard focus, its first control takes it. Message thread. */
class SecondaryWindow : public juce::DocumentWindow
{
public:
    SecondaryWindow (const juce::String& title, juce::Colour background);

    /** Places the window with its top-left corner at the mouse, at a fixed size, not resizable,
        with the native title bar, visible and always on top (brought to the front with focus
        when asked). */
    void ShowAtMouse (int width, int height, bool bringToFront);

    /** Hides the window; its SecondaryWindows destroys it right after. */
    void CloseWindow();

    /** The title-bar close button closes the window. */
    void closeButtonPressed() override;

    /** Escape closes the window the way its close button does. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    friend class SecondaryWindows;
    std::function<void (SecondaryWindow&)> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecondaryWindow)
};
