#include "Knob.h"

#include <cmath>

Knob::Knob (int knobIndex)
    : index (knobIndex)
{
}

void Knob::SetFilmstrip (juce::Image newStrip, int frameCount)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    filmstrip.SetSource (newStrip);

    if (newStrip.isValid() && frameCount > 0)
    {
        frames = frameCount;
        frameHeight = newStrip.getHeight() / frameCount;
        frameWidth = newStrip.getWidth();
    }
    else
    {
        frames = 0;
    }
    repaint();
}

int Knob::CurrentFrame() const
{
    const auto range = getMaximum() - getMinimum();
    if (frames <= 0 || range <= 0.0)
        return 0;

    const auto frame = (int) ((getValue() - getMinimum()) / range * (frames - 1));
    return juce::jlimit (0, frames - 1, frame);
}

void Knob::paint (juce::Graphics& g)
{
    if (frames <= 0 || ! filmstrip.GetSource().isValid())
        return;

    const auto sourceY = (int) ((float) frameHeight * (float) CurrentFrame());
    filmstrip.Draw (g, getWidth(), getHeight(), { 0, sourceY, frameWidth, frameHeight });
}

void Knob::SetStep (double newStep)
{
    step = juce::jmax (0.0, newStep);
}

double Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    const auto current = getValue();
    if (step <= 0.0 || attemptedValue == current)
        return attemptedValue;

    // The wheel moves at least one step, as it does with the framework's interval: a smaller
    // move would round back to where the knob stands.
    auto wanted = attemptedValue;
    if (dragMode == notDragging && std::abs (wanted - current) < step)
        wanted = current + (wanted < current ? -step : step);

    const auto minimum = getMinimum();
    const auto snapped = juce::jlimit (minimum, getMaximum(), minimum + step * std::floor ((wanted - minimum) / step + 0.5));

    // From a value off the step, the nearest step may lie behind the hand: the knob then
    // waits where it stands until the hand has passed the half step.
    return (snapped - current) * (attemptedValue - current) < 0.0 ? current : snapped;
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    double direction = 0.0;
    if (key == juce::KeyPress::rightKey || key == juce::KeyPress::upKey)
        direction = 1.0;
    else if (key == juce::KeyPress::leftKey || key == juce::KeyPress::downKey)
        direction = -1.0;
    else
        return false;

    const auto keyStep = step > 0.0 ? step : (getMaximum() - getMinimum()) * 0.01;
    setValue (snapValue (getValue() + direction * keyStep, notDragging), juce::sendNotificationSync);
    return true;
}
