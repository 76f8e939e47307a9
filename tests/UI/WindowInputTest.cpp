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
