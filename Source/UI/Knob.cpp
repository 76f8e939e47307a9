#include "Knob.h"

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
