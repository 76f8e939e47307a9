#include "MessageBoxes.h"

#include "OwnedWindows.h"

MessageBoxes::~MessageBoxes()
{
    CloseAll();
}

void MessageBoxes::ShowOkCancel (juce::MessageBoxIconType icon,
                                 const juce::String& title,
                                 const juce::String& message,
                                 const juce::String& firstButton,
                                 const juce::String& secondButton,
                                 Answer onAnswer)
{
    // The look and feel's box, as JUCE's own showOkCancelBox builds it: the first button answers
    // 1 (Return), the second 0 (Escape).
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    Show (std::unique_ptr<juce::AlertWindow> (lookAndFeel.createAlertWindow (title, message, firstButton, secondButton, {}, icon, 2, nullptr)),
          std::move (onAnswer));
}

void MessageBoxes::ShowMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    Show (std::unique_ptr<juce::AlertWindow> (lookAndFeel.createAlertWindow (title, message, TRANS ("OK"), {}, {}, icon, 1, nullptr)), {});
}

void MessageBoxes::ShowWithoutModalState (juce::AlertWindow& window, std::function<void (int)> onButton)
{
    // A button of an alert window ends the window's modal state, which it has not here: each
    // hands its number on instead. Its key clicks it.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->onClick = [onButton, number = button->getCommandID()] { onButton (number); };

    window.setAlwaysOnTop (true);
    window.setVisible (true);
    window.toFront (true);
    window.grabKeyboardFocus();
}

void MessageBoxes::Show (std::unique_ptr<juce::AlertWindow> box, Answer onAnswer)
{
    if (shut || box == nullptr)
        return;

    auto& shown = *box;
    boxes.push_back (std::move (box));

    // Not destroyed inside its own button's callback: hidden, answered, and destroyed one turn
    // later, only if neither it nor this list has gone meanwhile. An answer comes once.
    const juce::Component::SafePointer<juce::Component> safeBox (&shown);
    ShowWithoutModalState (shown, [weakThis = weak_from_this(), safeBox, onAnswer = std::move (onAnswer)] (int result) {
        if (safeBox == nullptr || ! safeBox->isVisible())
            return;
        safeBox->setVisible (false);
        juce::MessageManager::callAsync ([weakThis, safeBox] {
            if (const auto list = weakThis.lock())
                if (safeBox != nullptr)
                    list->Destroy (*safeBox);
        });
        if (onAnswer)
            onAnswer (result);
    });
}

void MessageBoxes::Destroy (juce::Component& box)
{
    OwnedWindows::Destroy (boxes, &box);
}

void MessageBoxes::CloseAll()
{
    OwnedWindows::DestroyAll (boxes);
}

void MessageBoxes::Shut()
{
    shut = true;
    CloseAll();
}
