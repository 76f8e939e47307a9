#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The top-level windows on the desktop of the given kind and title. Message thread. */
template <typename WindowType = juce::Component>
juce::Array<WindowType*> DesktopWindows (const juce::String& title)
{
    juce::Array<WindowType*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<WindowType*> (desktop.getComponent (i)))
            if (window->getName() == title && window->isVisible())
                found.add (window);
    return found;
}

/** How many visible windows of that kind and title are open. Test thread. */
template <typename WindowType = juce::Component>
int CountWindows (const juce::String& title)
{
    return onMessageThreadResult ([&] { return DesktopWindows<WindowType> (title).size(); });
}

/** Waits until an alert box with this title is open. Test thread. */
inline bool WaitForAlert (const juce::String& title, int timeoutMs = 10000)
{
    return waitUntil ([&] { return CountWindows<juce::AlertWindow> (title) > 0; }, timeoutMs);
}

/** Presses a button of the first open alert box with this title, as a click would. Test thread. */
inline void PressAlertButton (const juce::String& title, const juce::String& button)
{
    onMessageThread ([&] {
        const auto boxes = DesktopWindows<juce::AlertWindow> (title);
        ASSERT_FALSE (boxes.isEmpty()) << title;
        boxes.getFirst()->triggerButtonClick (button);
    });
}

/** Dismisses every open alert box as the escape key does. Test thread. */
inline void CloseAllAlerts()
{
    onMessageThread ([] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (auto* peer = box->getPeer(); peer != nullptr && box->isVisible())
                    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    });
}
