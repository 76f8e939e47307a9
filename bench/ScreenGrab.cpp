#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>

namespace
{
// A window that is not (or no longer) mapped answers with an error, which is no reason to
// end the process.
int IgnoreError (::Display*, XErrorEvent*)
{
    return 0;
}

::Display* Connection()
{
    static ::Display* display = [] {
        XSetErrorHandler (IgnoreError);
        return XOpenDisplay (nullptr);
    }();
    return display;
}
} // namespace

std::vector<std::uint32_t> ScreenGrab::Window (unsigned long window, int width, int height)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard (lock);
    auto* display = Connection();
    if (display == nullptr || width <= 0 || height <= 0)
        return {};
    XImage* image = XGetImage (display, (::Window) window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve ((size_t) (width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back ((std::uint32_t) XGetPixel (image, x, y) & 0xffffffu);
    XDestroyImage (image);
    return pixels;
}
