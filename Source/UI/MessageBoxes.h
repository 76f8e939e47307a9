#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The message boxes and questions of one plug-in instance ("Preset already exists", "IP
    address", the update messages), with the look, texts, buttons and results of JUCE's own
    boxes but without modal state, and owned here rather than by JUCE's modal manager.

    Why: a VST2 host that closes the window while a component is modal makes JUCE defer the
    editor's deletion, and on Linux the deferred deletion then races the plug-in's own message
    thread (a use-after-free in its repaints); the modal manager also deletes a dismissed box
    only on a later turn of the message loop, which may come after the plug-in is gone. So no
    box is modal: a box stays in front of the plug-in's windows, answers through its buttons
    and their keys (Return, Escape), is hidden as it answers and destroyed one turn later if
    still there, and every open box is destroyed at once, unanswered, when the editor goes
    (CloseAll) or the instance goes (Shut). Message thread. */
class MessageBoxes : public std::enable_shared_from_this<MessageBoxes>
{
public:
    /** Gets the number of the button that answered: 1 for the first of two, 0 for the second
        or the only one. */
    using Answer = std::function<void (int result)>;

    MessageBoxes() = default;
    ~MessageBoxes();

    /** A question with two buttons; Return is the first, Escape the second. */
    void ShowOkCancel (juce::MessageBoxIconType icon,
                       const juce::String& title,
                       const juce::String& message,
                       const juce::String& firstButton,
                       const juce::String& secondButton,
                       Answer onAnswer);

    /** A message with one "OK" button (Return or Escape). */
    void ShowMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** Destroys every open box now; none of them answers. */
    void CloseAll();

    /** CloseAll, and no box opens any more: the instance is going. */
    void Shut();

    int Count() const noexcept { return (int) boxes.size(); }

    /** Shows an alert window in front without modal state, its keyboard focus taken, each of
        its buttons (clicked or by its key) handing its number to onButton. The caller owns the
        window. */
    static void ShowWithoutModalState (juce::AlertWindow& window, std::function<void (int)> onButton);

private:
    void Show (std::unique_ptr<juce::AlertWindow> box, Answer onAnswer);
    void Destroy (juce::Component& box);

    std::vector<std::unique_ptr<juce::AlertWindow>> boxes;
    bool shut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBoxes)
};
