/*
 * A toggle drawn from one of four images. mouseDown flips the state and reports it through the
 * shared data; paint picks the image from the state and the deactivate flag and hands it to a
 * picture kept rescaled.
 */
#include "MyImageButton.h"

#include "Core/GlobalData.h"
#include "UI/EditorImages.h"

MyImageButton::MyImageButton (juce::Image imageA, juce::Image imageB, GlobalData* globalDataToUse, int buttonId)
    : id (buttonId),
      a (imageA),
      b (imageB),
      greyA (EditorImages::GreyCopy (imageA)),
      greyB (EditorImages::GreyCopy (imageB)),
      globalData (globalDataToUse)
{
}

MyImageButton::MyImageButton (GlobalData* globalDataToUse, int buttonId)
    : id (buttonId),
      globalData (globalDataToUse)
{
}

void MyImageButton::SetImages (juce::Image imageA, juce::Image imageB, juce::Image greyImageA, juce::Image greyImageB)
{
    a = imageA;
    b = imageB;
    greyA = greyImageA;
    greyB = greyImageB;
    repaint();
}

void MyImageButton::SetState (int newState)
{
    state = newState;
    repaint();
}

void MyImageButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled()) // also false when a parent is disabled
        return;

    const auto old = state;
    // Any state other than 1 becomes 1, and 1 becomes 0.
    state = old != 1 ? 1 : 0;

    if (id == lampId)
    {
        globalData->SetSwitchState (0, state);
    }
    else if (id == powerSwitchId)
    {
        // Old state 1 means the plug-in was deactivated: the click reactivates it and asks for all
        // knobs; either way deactivateChanged is raised.
        if (old == 1)
        {
            globalData->deactivate = false;
            globalData->sendAllKnobsRequest.Raise();
        }
        else
        {
            globalData->deactivate = true;
        }
        globalData->deactivateChanged.Raise();
    }
    repaint();
}

const juce::Image& MyImageButton::ImageToDraw() const
{
    if (globalData->deactivate)
        return state == 1 ? greyA : greyB;
    return state == 1 ? a : b;
}

void MyImageButton::paint (juce::Graphics& g)
{
    const auto& image = ImageToDraw();
    // A new source only when the image changes, so the rescaled copy is kept between repaints.
    if (image != shown.GetSource())
        shown.SetSource (image);
    shown.Draw (g, getWidth(), getHeight());
}
