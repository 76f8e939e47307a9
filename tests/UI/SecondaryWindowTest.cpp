#include "UI/SecondaryWindow.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The number the framework gives the next native window, read from one made and dropped at
// once: each native window takes the next number but one. Message thread.
juce::uint32 NextNativeWindowNumber()
{
    juce::Component probe;
    probe.addToDesktop (0);
    const auto number = probe.getPeer()->getUniqueID();
    probe.removeFromDesktop();
    return number + 2;
}
} // namespace

// The window's native window is made once, shown where it stays, always on top. Each change of
// title bar or always-on-top made it anew, and the framework showed every new one at once:
// one flashed at the corner of the screen or under the pointer and went, and the keyboard focus
// it had taken went with it, so that Escape closed nothing.
TEST (SecondaryWindow, MakesItsNativeWindowOnceWhereItStays)
{
    for (const bool bringToFront : { false, true })
    {
        SCOPED_TRACE (bringToFront ? "brought to the front" : "behind the focus");
        onMessageThread ([&] {
            auto window = std::make_unique<SecondaryWindow> ("Shown once", juce::Colours::white);
            const auto first = NextNativeWindowNumber();
            window->ShowAtMouse (300, 200, bringToFront);
            const auto made = (NextNativeWindowNumber() - first) / 2 - 1;

            EXPECT_EQ (made, 1u) << "native windows made to show one";
            ASSERT_NE (window->getPeer(), nullptr);
            EXPECT_TRUE (window->isVisible());
            EXPECT_TRUE (window->isAlwaysOnTop());
            EXPECT_EQ (window->getWidth(), 300);
        });
    }
}
