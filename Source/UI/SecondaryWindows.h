#pragma once

#include "SecondaryWindow.h"

#include <memory>
#include <vector>

/** The secondary windows of one plug-in instance. The processor owns it (by shared ownership,
    so that a window closed just before the instance goes is still found safely): a window
    closed by the user is destroyed on the next turn of the message loop, and every window
    still open is destroyed when the instance goes, so none stays open after the module is
    unloaded and none outlives what it works on. Message thread. */
class SecondaryWindows : public std::enable_shared_from_this<SecondaryWindows>
{
public:
    SecondaryWindows() = default;
    ~SecondaryWindows();

    /** Takes the window over; returns it for showing. */
    template <typename WindowType>
    WindowType& Add (std::unique_ptr<WindowType> window)
    {
        auto& added = *window;
        Keep (std::move (window));
        return added;
    }

    /** Destroys every window now; each window's destructor ends what it had open (a connect
        dialog counts as cancelled). */
    void CloseAll();

    int Count() const noexcept { return (int) windows.size(); }

private:
    void Keep (std::unique_ptr<SecondaryWindow> window);
    void Destroy (SecondaryWindow& window);

    std::vector<std::unique_ptr<SecondaryWindow>> windows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecondaryWindows)
};
