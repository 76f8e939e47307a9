/*
 * Fakes pointer, button and key input through the XTest extension on one X connection of its own,
 * shared by every function and serialised by its mutex; each action ends with a short pause.
 * WindowsOfThisProcess finds this process's windows by title by walking the window tree.
 * OtherProgramBox makes a plain top-level window that takes the input focus, so that it stands for
 * another program.
 */
#include "RealInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace RealInput
{
namespace
{
// One connection of the test's own, apart from the framework's: it never waits
// for the message thread.
struct Connection
{
    // XOpenDisplay(nullptr) uses the DISPLAY environment variable; display is null when that
    // fails, and the destructor then closes nothing.
    Connection()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Guards every Xlib call on the shared display; the pauses happen outside it, so other threads
    // can interleave between events.
    std::mutex lock;
    Display* display;
};

Connection& Shared()
{
    // Opened on first use (a function-local static is initialised only once, even across threads)
    // and closed at program exit.
    static Connection connection;
    return connection;
}

// Lets the receiving program see one event before the next, as a hand would.
void Pause()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
}

KeySym SymbolOf (Key key)
{
    // Tab and shiftTab share a keysym; PressSymbol adds the Shift.
    switch (key)
    {
        case Key::tab:
        case Key::shiftTab:
            return XK_Tab;
        case Key::down:
            return XK_Down;
        case Key::up:
            return XK_Up;
        case Key::enter:
            return XK_Return;
        case Key::escape:
            return XK_Escape;
        case Key::space:
            return XK_space;
    }
    // Reached only for a value outside the listed enumerators.
    return NoSymbol;
}

void PressSymbol (Display* display, KeySym symbol, bool withShift)
{
    // Shift goes down before the key's press and up after its release, so the receiver sees
    // Shift+key.
    const auto shift = XKeysymToKeycode (display, XK_Shift_L);
    const auto code = XKeysymToKeycode (display, symbol);
    if (withShift)
        XTestFakeKeyEvent (display, shift, True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (display, shift, False, CurrentTime);
    // Sends the queued events without waiting for the server to handle them.
    XFlush (display);
}

// The title as the framework sets it: UTF-8 in WM_NAME (which XFetchName does not read).
std::string TitleOf (Display* display, Window window)
{
    XTextProperty property;
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return {};
    // The length comes from nitems, so no terminator is needed.
    std::string title (reinterpret_cast<const char*> (property.value), property.nitems);
    XFree (property.value);
    return title;
}

bool BelongsToThisProcess (Display* display, Window window)
{
    // only_if_exists is True: no atom is created. None means no client ever set a PID, so no
    // window can match.
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) != Success || data == nullptr)
        return false;
    // Xlib returns format-32 data as longs, hence the unsigned long read; -1 never equals a real
    // pid.
    const auto pid = count == 1 && format == 32 ? (long) *reinterpret_cast<unsigned long*> (data) : -1L;
    XFree (data);
    return pid == (long) getpid();
}

void Collect (Display* display, Window window, const std::string& title, std::vector<Area>& found)
{
    XWindowAttributes attributes;
    // An unviewable window is skipped together with its whole subtree.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return;

    if (TitleOf (display, window) == title && BelongsToThisProcess (display, window))
    {
        int x = 0, y = 0;
        Window child = None;
        // Attribute x and y are relative to the parent (often a window-manager frame), so the
        // origin is translated to root coordinates.
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        found.push_back ({ x, y, attributes.width, attributes.height });
    }

    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    // Depth first, so matches nested at any level are collected.
    for (unsigned int i = 0; i < count; ++i)
        Collect (display, children[i], title, found);
    if (children != nullptr)
        XFree (children);
}
} // namespace

void MovePointer (int screenX, int screenY)
{
    auto& connection = Shared();
    {
        const std::scoped_lock hold (connection.lock);
        // Screen -1 means the current screen.
        XTestFakeMotionEvent (connection.display, -1, screenX, screenY, CurrentTime);
        XFlush (connection.display);
    }
    Pause();
}

void Click (int button)
{
    auto& connection = Shared();
    {
        // The release comes in a separate locked section after a pause, so the receiver sees a
        // distinct press and other threads may use the connection between.
        const std::scoped_lock hold (connection.lock);
        XTestFakeButtonEvent (connection.display, (unsigned int) button, True, CurrentTime);
        XFlush (connection.display);
    }
    Pause();
    {
        const std::scoped_lock hold (connection.lock);
        XTestFakeButtonEvent (connection.display, (unsigned int) button, False, CurrentTime);
        XFlush (connection.display);
    }
    Pause();
}

void Press (Key key)
{
    auto& connection = Shared();
    {
        const std::scoped_lock hold (connection.lock);
        PressSymbol (connection.display, SymbolOf (key), key == Key::shiftTab);
    }
    Pause();
}

void Type (const std::string& text)
{
    auto& connection = Shared();
    for (const auto character : text)
    {
        {
            const std::scoped_lock hold (connection.lock);
            const char name[] = { character, 0 };
            // XStringToKeysym takes keysym names; letters and digits are their own names, but "."
            // is named "period".
            const auto symbol = character == '.' ? XK_period : XStringToKeysym (name);
            PressSymbol (connection.display, symbol, false);
        }
        Pause();
    }
}

std::vector<Area> WindowsOfThisProcess (const std::string& title)
{
    auto& connection = Shared();
    // Held for the whole tree walk, so no other event interleaves with the queries.
    const std::scoped_lock hold (connection.lock);
    std::vector<Area> found;
    Collect (connection.display, DefaultRootWindow (connection.display), title, found);
    return found;
}

OtherProgramBox::OtherProgramBox (Area area)
{
    auto& connection = Shared();
    auto* display = connection.display;
    {
        const std::scoped_lock hold (connection.lock);
        const auto screen = DefaultScreen (display);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), area.x, area.y, (unsigned int) area.width, (unsigned int) area.height, 0, BlackPixel (display, screen), WhitePixel (display, screen));
        XStoreName (display, window, "Another program");
        XSizeHints hints {};
        // Asks the window manager to honour the given position and size.
        hints.flags = PPosition | PSize;
        hints.x = area.x;
        hints.y = area.y;
        hints.width = area.width;
        hints.height = area.height;
        XSetWMNormalHints (display, window, &hints);
        XMapRaised (display, window);
        XFlush (display);
    }

    // The window manager frames the window before the display shows it; the focus can go
    // only to a window that is shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    // Polls every millisecond for up to 10 s; past the deadline it returns without setting the
    // focus, which HasFocus then shows.
    for (;;)
    {
        {
            const std::scoped_lock hold (connection.lock);
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            {
                // When this window goes away, the focus reverts to its parent, the root window.
                XSetInputFocus (display, window, RevertToParent, CurrentTime);
                XFlush (display);
                break;
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

OtherProgramBox::~OtherProgramBox()
{
    auto& connection = Shared();
    const std::scoped_lock hold (connection.lock);
    XDestroyWindow (connection.display, window);
    // XSync waits until the server has handled the destroy, so the window is gone when the
    // destructor returns.
    XSync (connection.display, False);
}

bool OtherProgramBox::HasFocus() const
{
    auto& connection = Shared();
    const std::scoped_lock hold (connection.lock);
    Window focused = None;
    int revert = 0;
    // True only when the focus is on this exact window, not on a child or a frame around it.
    XGetInputFocus (connection.display, &focused, &revert);
    return focused == window;
}
} // namespace RealInput
