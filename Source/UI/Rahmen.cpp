/*
 * Draws one picture, set on the message thread, stretched over the whole component.
 */
#include "Rahmen.h"

Rahmen::Rahmen() = default;

void Rahmen::SetImage (juce::Image newImage)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    picture.SetSource (newImage);
}

void Rahmen::paint (juce::Graphics& g)
{
    picture.Draw (g, getWidth(), getHeight());
}
