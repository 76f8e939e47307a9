/*
 * Fakes a person's pointer and keyboard through the X server's XTEST extension and reads back
 * screen pixels from the root window. The constructor keeps its own display connection only when
 * XTEST is present, and every other method hands that connection straight to Xlib, so callers
 * check IsAvailable first. Each faked event is followed by XSync and a short pause. The menu
 * helpers click, poll single pixels until a colour change appears near the click, then trace the
 * new area's edges with AreaOfColour.
 */
#include "ScreenInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace
{
Display* AsDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// A person's pace: the program sees each event on its own, as from a hand.
void Pause()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (40));
}
} // namespace

bool ScreenInput::IsNear (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is ignored. With tolerance 8, (100, 100, 100) and (108, 92, 100) are near, but (109,
    // 100, 100) is not.
    return std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

ScreenInput::ScreenInput()
{
    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        // Without XTEST no events can be faked, so the connection is dropped and display stays
        // null.
        XCloseDisplay (opened);
        return;
    }
    display = opened;
}

ScreenInput::~ScreenInput()
{
    if (display != nullptr)
        XCloseDisplay (AsDisplay (display));
}

juce::Point<int> ScreenInput::ScreenOrigin (void* nativeWindow) const
{
    auto* d = AsDisplay (display);
    int x = 0, y = 0;
    Window child = 0;
    // Maps the window's own (0, 0) into root-window coordinates; the native handle carries the X
    // window id.
    XTranslateCoordinates (d, (Window) (juce::pointer_sized_uint) nativeWindow, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y };
}

std::optional<juce::Point<int>> ScreenInput::SettledOrigin (void* nativeWindow, int timeoutMs) const
{
    auto* d = AsDisplay (display);
    const auto window = (Window) (juce::pointer_sized_uint) nativeWindow;
    const auto framed = [&] {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        // Once the window manager has reparented the window into its frame, its parent is no
        // longer the root. A failed query counts as unframed.
        return parent != root;
    };

    constexpr int samePlaceReads = 5; // 100 ms apart
    std::optional<juce::Point<int>> last;
    int same = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto origin = ScreenOrigin (nativeWindow);
        // The count grows only on a framed read equal to the one before, and any move or unframed
        // read resets it. The first read has nothing before it and starts at 0.
        same = framed() && last == origin ? same + 1 : 0;
        // Five matches in a row means six equal reads over about 500 ms.
        if (same == samePlaceReads)
            return origin;
        last = origin;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return std::nullopt;
}

void ScreenInput::MoveTo (juce::Point<int> screenPosition)
{
    auto* d = AsDisplay (display);
    XTestFakeMotionEvent (d, -1, screenPosition.x, screenPosition.y, CurrentTime);
    // XSync waits until the server has handled the event, so the pause comes after delivery.
    XSync (d, False);
    Pause();
}

void ScreenInput::Click (juce::Point<int> screenPosition, bool rightButton)
{
    // X numbers the left button 1 and the right button 3.
    MoveTo (screenPosition);
    auto* d = AsDisplay (display);
    const unsigned int button = rightButton ? 3 : 1;
    XTestFakeButtonEvent (d, button, True, CurrentTime);
    XSync (d, False);
    Pause();
    XTestFakeButtonEvent (d, button, False, CurrentTime);
    XSync (d, False);
    Pause();
}

void ScreenInput::Drag (juce::Point<int> from, juce::Point<int> to)
{
    MoveTo (from);
    auto* d = AsDisplay (display);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XSync (d, False);
    Pause();
    constexpr int steps = 10;
    for (int step = 1; step <= steps; ++step)
        MoveTo (from + (to - from) * step / steps);
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XSync (d, False);
    Pause();
}

void ScreenInput::PressKeyCode (unsigned int keyCode)
{
    auto* d = AsDisplay (display);
    XTestFakeKeyEvent (d, keyCode, True, CurrentTime);
    XSync (d, False);
    XTestFakeKeyEvent (d, keyCode, False, CurrentTime);
    XSync (d, False);
    Pause();
}

void ScreenInput::Type (const juce::String& text)
{
    // The keys go to the window that has the focus, as a person's do.
    for (auto c : text)
    {
        const char name[] = { (char) c, 0 };
        // A blank's keysym is named "space"; other characters name their own keysym. No Shift is
        // pressed.
        PressKeyCode (XKeysymToKeycode (AsDisplay (display), c == ' ' ? XK_space : XStringToKeysym (name)));
    }
}

void ScreenInput::PressKey (const char* keyName, bool withControl)
{
    auto* d = AsDisplay (display);
    const auto control = XKeysymToKeycode (d, XK_Control_L);
    // Control goes down before the key and up after it, and PressKeyCode's syncs send the Control
    // press along with the key.
    if (withControl)
        XTestFakeKeyEvent (d, control, True, CurrentTime);
    PressKeyCode (XKeysymToKeycode (d, XStringToKeysym (keyName)));
    if (withControl)
    {
        XTestFakeKeyEvent (d, control, False, CurrentTime);
        XSync (d, False);
        Pause();
    }
}

std::optional<juce::Rectangle<int>> ScreenInput::OpenMenu (juce::Point<int> at, juce::Rectangle<int> window, int timeoutMs)
{
    const auto probe = at + juce::Point<int> (3, 3);
    const auto before = PixelAt (probe);
    Click (at, true);

    // A new colour under the probe, the same two pixels further right: a plain area.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto now = PixelAt (probe);
        // Requiring the pixel two to the right to match skips probes that landed on a border or
        // text.
        if (! IsNear (now, before) && IsNear (now, PixelAt (probe + juce::Point<int> (2, 0))))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200)); // drawn whole
            return AreaOfColour (probe, now, window);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}

std::optional<juce::Rectangle<int>> ScreenInput::OpenWholeMenu (juce::Point<int> at, juce::Rectangle<int> window, int timeoutMs)
{
    constexpr int lowestMenu = 40; // two items
    const juce::Point<int> probes[] = { at + juce::Point<int> (3, 3), at + juce::Point<int> (3, -3) };
    const juce::Colour before[] = { PixelAt (probes[0]), PixelAt (probes[1]) };
    Click (at, true);
    // Moving left of the point keeps the pointer off the menu, so no item is lit and the menu
    // keeps one colour.
    MoveTo (at - juce::Point<int> (6, 0));

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        for (size_t i = 0; i < std::size (probes); ++i)
        {
            // Exactly: a menu's colour may lie near that of the row it opened over.
            const auto now = PixelAt (probes[i]);
            if (now == before[i])
                continue;
            // The menu's left edge lies at the point.
            if (const auto area = AreaOfColour (probes[i], now, window); area.getHeight() >= lowestMenu && std::abs (area.getX() - at.x) <= 3)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (200)); // drawn whole
                // Measured again after the wait, because the first measure may have caught the
                // menu part-drawn.
                return AreaOfColour (probes[i], now, window);
            }
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}

bool ScreenInput::ChooseMenuItem (juce::Rectangle<int> menu, int index, int timeoutMs)
{
    constexpr int itemHeight = 22; // the menu font's height times 1.3
    // Index 2 in a menu at y 300 gives y 300 + 1 + 44 + 11 = 356, hit 30 pixels in from the left.
    const juce::Point<int> item { menu.getX() + 30, menu.getY() + 1 + itemHeight * index + itemHeight / 2 };
    const juce::Point<int> edge { menu.getX() + 3, item.y }; // left of the item's text
    // Sampled before the pointer moves, so the loop can wait for this colour to change beyond the
    // tolerance.
    const auto unlit = PixelAt (edge);
    MoveTo (item);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (IsNear (PixelAt (edge), unlit))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    Click (item);
    return true;
}

juce::Rectangle<int> ScreenInput::AreaOfColour (juce::Point<int> inside, juce::Colour colour, juce::Rectangle<int> within) const
{
    const auto same = [&] (int x, int y) { return within.contains (x, y) && IsNear (PixelAt ({ x, y }), colour); };
    int left = inside.x, top = inside.y;
    // Walks left along the start row, then up the found left column, right along the top row and
    // down the left column. This gives the true extent only when the colour forms a rectangle.
    while (same (left - 1, inside.y))
        --left;
    while (same (left, top - 1))
        --top;
    int right = left, bottom = top;
    while (same (right + 1, top))
        ++right;
    while (same (left, bottom + 1))
        ++bottom;
    // Ends are inclusive: left 100 and right 149 give width 50.
    return { left, top, right - left + 1, bottom - top + 1 };
}

bool ScreenInput::MenuShown (juce::Rectangle<int> menu, juce::Colour colour) const
{
    // A rectangle's bottom-right lies just outside it, so one is taken off to test its last pixel.
    return IsNear (PixelAt (menu.getTopLeft()), colour) && IsNear (PixelAt (menu.getBottomRight() - juce::Point<int> (1, 1)), colour);
}

juce::Colour ScreenInput::PixelAt (juce::Point<int> screenPosition) const
{
    // Every call is a separate one-pixel grab from the server.
    return Capture ({ screenPosition.x, screenPosition.y, 1, 1 }).getPixelAt (0, 0);
}

juce::Image ScreenInput::Capture (juce::Rectangle<int> screenArea) const
{
    auto* d = AsDisplay (display);
    // The image starts black and is returned that way when XGetImage fails.
    juce::Image picture (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), true);
    auto* image = XGetImage (d, DefaultRootWindow (d), screenArea.getX(), screenArea.getY(), (unsigned int) screenArea.getWidth(), (unsigned int) screenArea.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;

    for (int y = 0; y < screenArea.getHeight(); ++y)
        for (int x = 0; x < screenArea.getWidth(); ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | XGetPixel (image, x, y))));
    XDestroyImage (image);
    return picture;
}
