/*
 * Checks the two-state image buttons used as lamp and power switch. A click toggles the state, and
 * the button writes its result into the shared GlobalData. It draws image A in state 1 and image B
 * in state 0, and draws greyed copies while the plug-in is deactivated. The fixture puts both
 * buttons in a holder standing in for the editor. Click and Shown run on the message thread, and
 * Shown reads the pixel at a button's centre.
 */
#include "UI/MyImageButton.h"

#include "Core/GlobalData.h"
#include "Rendering.h"

#include <gtest/gtest.h>

namespace
{
// Image A and image B, and their desaturated copies: (r + g + b) / 3 each.
const juce::Colour colourA { 200, 0, 0 };
// The greys are truncated averages: (200 + 0 + 0) / 3 = 66 for A, and (0 + 200 + 200) / 3 = 133
// for B.
const juce::Colour colourB { 0, 200, 200 };
const juce::Colour greyA { 66, 66, 66 };
const juce::Colour greyB { 133, 133, 133 };

// The lamp and the power switch side by side in a holder that stands for
// the editor.
class MyImageButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        onMessageThread ([this] {
            holder = std::make_unique<juce::Component>();
            holder->setBounds (0, 0, 200, 100);
            // The images are larger than the buttons (236 to 60 and 150 to 45), so drawing must
            // scale them down.
            lamp = std::make_unique<MyImageButton> (SolidImage (236, 236, colourA), SolidImage (236, 236, colourB), &globalData, MyImageButton::lampId);
            power = std::make_unique<MyImageButton> (SolidImage (150, 150, colourA), SolidImage (150, 150, colourB), &globalData, MyImageButton::powerSwitchId);
            lamp->setBounds (10, 10, 60, 60);
            power->setBounds (100, 10, 45, 45);
            holder->addAndMakeVisible (*lamp);
            holder->addAndMakeVisible (*power);
        });
    }

    void TearDown() override
    {
        onMessageThread ([this] {
            lamp.reset();
            power.reset();
            holder.reset();
        });
    }

    void Click (MyImageButton& button, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The global ::Click is called because the member of the same name would hide it.
        onMessageThread ([&] { ::Click (button, mods); });
    }

    juce::Colour Shown (MyImageButton& button)
    {
        return onMessageThreadResult ([&] {
            return Snapshot (button).getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
        });
    }

    // One GlobalData shared by both buttons, so each test can check which flags either button set.
    GlobalData globalData { std::make_shared<KlangwolkendeckeProfile>() };
    std::unique_ptr<juce::Component> holder;
    std::unique_ptr<MyImageButton> lamp, power;
};
} // namespace

// Each click toggles the power switch. State 1 deactivates the plug-in and shows grey A. State 0
// reactivates it, shows B in colour, and requests that every knob be sent.
TEST_F (MyImageButtonTest, PowerSwitchDeactivatesAndReactivatesWithAFullKnobSend)
{
    const struct
    {
        int state;
        bool deactivated;
        bool sendAll;
        juce::Colour shown;
    } steps[] = {
        { 1, true, false, greyA },   // off: image A, in grey since the plug-in is deactivated now
        { 0, false, true, colourB }, // on again: image B in colour, and all knobs go to the device
        { 1, true, false, greyA },
    };

    // A fresh switch is in state 0 and shows image B.
    EXPECT_EQ (Shown (*power), colourB);
    for (const auto& step : steps)
    {
        // The trace shows the index of the step.
        SCOPED_TRACE (&step - steps);
        Click (*power);
        EXPECT_EQ (power->GetState(), step.state);
        EXPECT_EQ (globalData.deactivate.load(), step.deactivated);
        // Take clears the flag, so the next step sees only what its own click set.
        EXPECT_EQ (globalData.sendAllKnobsRequest.Take(), step.sendAll);
        EXPECT_TRUE (globalData.deactivateChanged.Take());
        EXPECT_EQ (Shown (*power), step.shown);
    }
    // The power switch must not touch the lamp's slot 0.
    EXPECT_FALSE (globalData.switchChanged[0].IsSet()) << "the lamp is not the power switch";
}

// The lamp reports its state through switchState[0] and switchChanged[0], never through the
// deactivate flags. The grey is decided at paint time from globalData.deactivate.
TEST_F (MyImageButtonTest, LampReportsItsValueAndTurnsGreyWhileDeactivated)
{
    Click (*lamp);
    EXPECT_EQ (lamp->GetState(), 1);
    EXPECT_EQ (globalData.switchState[0].load(), 1);
    EXPECT_TRUE (globalData.switchChanged[0].Take());
    EXPECT_FALSE (globalData.deactivateChanged.IsSet());
    EXPECT_EQ (Shown (*lamp), colourA);

    Click (*lamp);
    EXPECT_EQ (globalData.switchState[0].load(), 0);
    EXPECT_TRUE (globalData.switchChanged[0].Take());
    EXPECT_EQ (Shown (*lamp), colourB);

    globalData.deactivate = true;
    // Setting deactivate alone changes the drawing of the next snapshot, with no call on the
    // button.
    EXPECT_EQ (Shown (*lamp), greyB);
    onMessageThread ([&] { lamp->SetState (1); });
    EXPECT_EQ (Shown (*lamp), greyA);
    EXPECT_EQ (lamp->GetState(), 1) << "drawing grey changes no state";
    EXPECT_FALSE (globalData.switchChanged[0].IsSet()) << "SetState reports nothing";
}

// Every button toggles, so the expected state alternates 1, 0, 1 over the three clicks.
TEST_F (MyImageButtonTest, EveryMouseButtonToggles)
{
    const struct
    {
        juce::ModifierKeys mods;
        const char* why;
    } buttons[] = {
        { juce::ModifierKeys::leftButtonModifier, "left" },
        { juce::ModifierKeys::rightButtonModifier, "right, which also opens the pop-up menu" },
        { juce::ModifierKeys::middleButtonModifier, "middle" },
    };

    int expected = 0;
    for (const auto& button : buttons)
    {
        SCOPED_TRACE (button.why);
        Click (*power, button.mods);
        expected = 1 - expected;
        EXPECT_EQ (power->GetState(), expected);
        EXPECT_EQ (globalData.deactivate.load(), expected == 1);
    }
}

// A click must do nothing while the button itself, or its parent, is disabled.
TEST_F (MyImageButtonTest, ClicksAreIgnoredWhileItOrItsParentIsDisabled)
{
    const struct
    {
        bool buttonEnabled;
        bool parentEnabled;
    } cases[] = {
        { false, true },
        { true, false }, // the editor disables the lamp while deactivated; a disabled editor counts too
    };

    for (const auto& c : cases)
    {
        // buttonEnabled true means this is the case where the parent is the disabled one.
        SCOPED_TRACE (juce::String (c.buttonEnabled ? "parent" : "button") + " disabled");
        onMessageThread ([&] {
            lamp->setEnabled (c.buttonEnabled);
            power->setEnabled (c.buttonEnabled);
            holder->setEnabled (c.parentEnabled);
        });
        Click (*lamp);
        Click (*power);

        // Nothing was toggled in the first case, so both states are still 0 in the second.
        EXPECT_EQ (lamp->GetState(), 0);
        EXPECT_EQ (power->GetState(), 0);
        EXPECT_FALSE (globalData.switchChanged[0].IsSet());
        EXPECT_FALSE (globalData.deactivate.load());
        EXPECT_FALSE (globalData.deactivateChanged.IsSet());
        EXPECT_FALSE (globalData.sendAllKnobsRequest.IsSet());
    }
}
