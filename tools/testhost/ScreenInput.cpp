#include "ScreenInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
Display* AsDisplay (void* display)
{
    return static_cast<Display*> (display);
}

bool IsNear (juce::Colour a, juce::Colour b)
{
    constexpr int tolerance = 8;
    return std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// A person's pace: the program sees each event on its own, as from a hand.
void Pause()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (40));
}
} // namespace

ScreenInput::ScreenInput()
{
    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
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
        return parent != root;
    };

    constexpr int samePlaceReads = 5; // 100 ms apart
    std::optional<juce::Point<int>> last;
    int same = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto origin = ScreenOrigin (nativeWindow);
        same = framed() && last == origin ? same + 1 : 0;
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
    XSync (d, False);
    Pause();
}

void ScreenInput::Click (juce::Point<int> screenPosition, bool rightButton)
{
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
        PressKeyCode (XKeysymToKeycode (AsDisplay (display), c == ' ' ? XK_space : XStringToKeysym (name)));
    }
}

void ScreenInput::PressKey (const char* keyName)
{
    PressKeyCode (XKeysymToKeycode (AsDisplay (display), XStringToKeysym (keyName)));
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
        if (! IsNear (now, before) && IsNear (now, PixelAt (probe + juce::Point<int> (2, 0))))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200)); // drawn whole
            return AreaOfColour (probe, now, window);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}

juce::Rectangle<int> ScreenInput::AreaOfColour (juce::Point<int> inside, juce::Colour colour, juce::Rectangle<int> within) const
{
    const auto same = [&] (int x, int y) { return within.contains (x, y) && IsNear (PixelAt ({ x, y }), colour); };
    int left = inside.x, top = inside.y;
    while (same (left - 1, inside.y))
        --left;
    while (same (left, top - 1))
        --top;
    int right = left, bottom = top;
    while (same (right + 1, top))
        ++right;
    while (same (left, bottom + 1))
        ++bottom;
    return { left, top, right - left + 1, bottom - top + 1 };
}

bool ScreenInput::MenuShown (juce::Rectangle<int> menu, juce::Colour colour) const
{
    return IsNear (PixelAt (menu.getTopLeft()), colour) && IsNear (PixelAt (menu.getBottomRight() - juce::Point<int> (1, 1)), colour);
}

juce::Colour ScreenInput::PixelAt (juce::Point<int> screenPosition) const
{
    return Capture ({ screenPosition.x, screenPosition.y, 1, 1 }).getPixelAt (0, 0);
}

juce::Image ScreenInput::Capture (juce::Rectangle<int> screenArea) const
{
    auto* d = AsDisplay (display);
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
