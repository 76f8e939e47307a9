// The plug-in's windows take a person's input as soon as the display sends it, also input that
// the framework read from the display while it waited there for something else.
#include "PopupMenuTestSupport.h"
#include "RealInput.h"

#include <gtest/gtest.h>

#include <atomic>

// Asking the display where the pointer is waits for its answer and reads everything that came
// in before it into the framework's queue, where the display's connection no longer announces
// it; the framework asks so for menus and windows opened at the mouse, and looks for the
// display's answer to each paint the same way. A click read so must not wait for more input.
TEST (WindowInput, AClickReadWhileWaitingForTheDisplayIsCarriedOutWithoutMoreInput)
{
    PopupMenuTest::DisplayTurn turn; // the pointer is this test's alone

    std::atomic<int> clicks { 0 };
    std::unique_ptr<juce::TextButton> button;
    onMessageThread ([&] {
        button = std::make_unique<juce::TextButton> ("Click target");
        button->onClick = [&] { ++clicks; };
        button->setBounds (200, 300, 240, 120);
        button->addToDesktop (0);
        button->setVisible (true);
    });
    const auto shown = [] { return RealInput::WindowsOfThisProcess ("Click target"); };
    ASSERT_TRUE (waitUntil ([&] { return ! shown().empty(); }, 10000));

    // The pointer rests on the button, and the button knows it.
    const auto area = shown().front();
    RealInput::MovePointer (area.x + area.width / 2, area.y + area.height / 2);
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return button->isMouseOver(); }); }, 10000));

    // The click comes in while the message thread is busy, which then asks for the pointer.
    onMessageThread ([] {
        RealInput::Click (1); // returns once the display has had time to send it on
        juce::Desktop::getMousePosition();
    });
    EXPECT_TRUE (waitUntil ([&] { return clicks == 1; }, 3000)) << "the click waited for more input";

    onMessageThread ([&] { button.reset(); });
}

// A person types in one field, answers a box of another program and then clicks another field
// of the window: the keys go where the click put them. Nothing gave the window the focus back
// before the click (the pointer stayed on it while the box had the focus), so the click asks
// the display for it, and the display's word that the window has it comes only after the click
// has been handled; the framework then gave the keys back to the field that had them before.
TEST (WindowInput, AFieldClickedAfterABoxOfAnotherProgramTakesTheKeys)
{
    PopupMenuTest::DisplayTurn turn; // the pointer and the keyboard focus are this test's alone

    struct TwoFields : juce::Component
    {
        TwoFields()
        {
            setName ("Two fields");
            for (auto* field : { &first, &second })
                addAndMakeVisible (*field);
            first.setBounds (20, 30, 150, 30);
            second.setBounds (220, 30, 150, 30);
            setBounds (200, 300, 400, 100);
        }
        juce::TextEditor first, second;
    };
    std::unique_ptr<TwoFields> window;
    onMessageThread ([&] {
        window = std::make_unique<TwoFields>();
        window->addToDesktop (0);
        window->setVisible (true);
    });
    const auto shown = [] { return RealInput::WindowsOfThisProcess ("Two fields"); };
    ASSERT_TRUE (waitUntil ([&] { return ! shown().empty(); }, 10000));
    const auto area = shown().front();
    const auto textOf = [&] (juce::TextEditor& field) { return onMessageThreadResult ([&] { return field.getText(); }); };

    RealInput::MovePointer (area.x + 95, area.y + 45);
    RealInput::Click (1);
    RealInput::Type ("1");
    ASSERT_TRUE (waitUntil ([&] { return textOf (window->first) == "1"; }, 3000)) << "the first field took no keys";

    // The box opens away from the pointer, takes the focus, and goes once the window knows
    // that its field lost the keys.
    {
        RealInput::OtherProgramBox box ({ 1300, 700, 200, 120 });
        ASSERT_TRUE (waitUntil ([&] { return box.HasFocus(); }, 10000)) << "the box did not get the focus";
        ASSERT_TRUE (waitUntil ([] { return onMessageThreadResult ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }); }, 10000));
    }

    RealInput::MovePointer (area.x + 295, area.y + 45);
    RealInput::Click (1);
    RealInput::Type ("2");
    EXPECT_TRUE (waitUntil ([&] { return textOf (window->second) == "2"; }, 3000)) << "the clicked field took no keys";
    EXPECT_EQ (textOf (window->first).toStdString(), "1");

    onMessageThread ([&] { window.reset(); });
}
