#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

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

    /** Where the top-left corner of a top-level window lies once the window manager has
        framed it and it has stopped moving (the frame and the framework's answer to it
        move it after it was shown); nothing when it did not settle within the time. */
    std::optional<juce::Point<int>> SettledOrigin (void* nativeWindow, int timeoutMs) const;

    void MoveTo (juce::Point<int> screenPosition);
    void Click (juce::Point<int> screenPosition, bool rightButton = false);

    /** Presses the left button at one point, moves to the other in small steps, as a hand
        does, and lets go there. */
    void Drag (juce::Point<int> from, juce::Point<int> to);

    /** Types lower-case letters, digits and blanks, one key press each. */
    void Type (const juce::String& text);

    /** Presses and releases one key, named as X names it ("Return", "Escape"), with the
        Control key held when asked ("a" for select all). */
    void PressKey (const char* keyName, bool withControl = false);

    /** Whether two colours of the screen differ by no more than the tolerance in each of red,
        green and blue (the alpha is not compared). */
    static bool IsNear (juce::Colour a, juce::Colour b, int tolerance = 8);

    /** The pixel at a point of the screen. */
    juce::Colour PixelAt (juce::Point<int> screenPosition) const;

    /** Right-clicks at a point of a window and returns the pop-up menu that opened: the
        area of one colour that appears just below and right of the point, within the
        window, found along its edges (a menu's border runs round its items); nothing when
        none appeared within the time. */
    std::optional<juce::Rectangle<int>> OpenMenu (juce::Point<int> at, juce::Rectangle<int> window, int timeoutMs);

    /** Right-clicks at a point of a window and returns the whole pop-up menu that opened
        there, with no item lit: the framework opens a menu below the point, above it, or over
        it where the window has room for neither. The pointer moves just left of the point,
        off the menu; the menu is then the tall area of one new colour just below or above the
        point (what the click itself changed there, such as a row it selected, is lower than
        a menu). Nothing when no menu appeared within the time. */
    std::optional<juce::Rectangle<int>> OpenWholeMenu (juce::Point<int> at, juce::Rectangle<int> window, int timeoutMs);

    /** Clicks an item of a menu that OpenWholeMenu found (counted from 0; every item of the
        framework's standard height, the first just inside the menu's border) as a hand does:
        the pointer goes onto the item, and clicks once the item is lit. False when it did not
        light up within the time, as a disabled item never does. */
    bool ChooseMenuItem (juce::Rectangle<int> menu, int index, int timeoutMs);

    /** Whether the menu OpenMenu found is still shown: its corners have its colour. */
    bool MenuShown (juce::Rectangle<int> menu, juce::Colour colour) const;

    /** The screen's pixels in the area (for looking at a failure). */
    juce::Image Capture (juce::Rectangle<int> screenArea) const;

private:
    void PressKeyCode (unsigned int keyCode);
    juce::Rectangle<int> AreaOfColour (juce::Point<int> inside, juce::Colour colour, juce::Rectangle<int> within) const;

    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScreenInput)
};
