#pragma once

#include "UI/ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalData;

/** A two-image toggle: the lamp (id 1) and the power switch (id 2). A click
    with any mouse button flips its state and reports it through GlobalData:
    the lamp's on/off value, or for the power switch the deactivate flag (state
    1 means deactivated) with a request to send all knobs when it is switched
    back on. Image A is drawn in state 1, image B in state 0, desaturated copies
    while the plug-in is deactivated. The picture shown is kept at the button's
    size, so a repaint that changes nothing copies pixels only.

    A Component is already a MouseListener, so it has no second listener base.
    Message thread. */
class MyImageButton : public juce::Component
{
public:
    enum
    {
        lampId = 1,
        powerSwitchId = 2
    };

    /** Makes the grey copies of both images itself. */
    MyImageButton (juce::Image imageA, juce::Image imageB, GlobalData* globalDataToUse, int buttonId);

    /** A button without pictures yet: it draws nothing until SetImages. */
    MyImageButton (GlobalData* globalDataToUse, int buttonId);

    /** The four pictures: A, B and their grey copies (shared, not copied); repaints.
        Message thread. */
    void SetImages (juce::Image imageA, juce::Image imageB, juce::Image greyImageA, juce::Image greyImageB);

    /** Stores the state (0 or 1) and repaints, without reporting it; used by the
        processor to show a restored or a device value. Message thread. */
    void SetState (int newState);
    int GetState() const noexcept { return state; }

    //==============================================================================
    /** Ignored while the button or one of its parents is disabled. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    const juce::Image& ImageToDraw() const;

    int state = 0;
    const int id;
    juce::Image a, b, greyA, greyB;
    ScaledPicture shown;
    GlobalData* globalData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyImageButton)
};
