#include "Rahmen.h"

Rahmen::Rahmen() = default;

void Rahmen::SetImage (juce::Image newImage)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    image = newImage;
}

void Rahmen::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}
