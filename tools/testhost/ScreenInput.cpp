#include "ScreenInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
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
    // The keys go to the window under the pointer, as with a window manager whose
    // focus follows the mouse.
    XSetInputFocus (AsDisplay (display), PointerRoot, RevertToPointerRoot, CurrentTime);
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
