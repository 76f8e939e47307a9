#include "SecondaryWindows.h"

#include "OwnedWindows.h"

SecondaryWindows::~SecondaryWindows()
{
    CloseAll();
}

void SecondaryWindows::Keep (std::unique_ptr<SecondaryWindow> window)
{
    // Not destroyed inside its own button or title-bar callback: one turn of the message loop
    // later, and only if neither it nor this list has gone meanwhile.
    window->closer = [weakThis = weak_from_this()] (SecondaryWindow& closing) {
        juce::MessageManager::callAsync ([weakThis, safeWindow = juce::Component::SafePointer<SecondaryWindow> (&closing)] {
            if (auto list = weakThis.lock())
                if (safeWindow != nullptr)
                    list->Destroy (*safeWindow);
        });
    };
    windows.push_back (std::move (window));
}

void SecondaryWindows::Destroy (SecondaryWindow& window)
{
    OwnedWindows::Destroy (windows, &window);
}

void SecondaryWindows::CloseAll()
{
    OwnedWindows::DestroyAll (windows);
}
