#pragma once

#include <juce_graphics/juce_graphics.h>

/** What a person at the screen does and sees, through the X server: real
    pointer and key events (the XTEST extension), delivered to whatever window
    is under the pointer or has the focus, and the pixels on the screen. Its own
    connection to the display, so any one thread may use it; Linux only. */
class ScreenInput
{
public:
    ScreenInput();
    ~ScreenInput();

    /** False when there is no display or it has no XTEST extension. */
    bool IsAvailable() const noexcept { return display != nullptr; }

    /** Where the top-left corner of a native window lies on the screen. */
    juce::Point<int> ScreenOrigin (void* nativeWindow) const;

    void MoveTo (juce::Point<int> screenPosition);
    void Click (juce::Point<int> screenPosition, bool rightButton = false);

    /** Types lower-case letters, digits and blanks, one key press each. */
    void Type (const juce::String& text);

    /** Presses and releases one key, named as X names it ("Return", "Escape"). */
    void PressKey (const char* keyName);

    /** The pixel at a point of the screen. */
    juce::Colour PixelAt (juce::Point<int> screenPosition) const;

    /** The screen's pixels in the area (for looking at a failure). */
    juce::Image Capture (juce::Rectangle<int> screenArea) const;

private:
    void PressKeyCode (unsigned int keyCode);

    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScreenInput)
};
