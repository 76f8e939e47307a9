#include "ClippingLed.h"

ClippingLed::ClippingLed() = default;

void ClippingLed::SetScale (float newScale)
{
    scale = newScale;
}

void ClippingLed::paint (juce::Graphics& g)
{
    const auto size = 5.0f + 5.0f * scale;
    const auto diameter = (float) (int) size;

    // An outline as thick as the circle is wide reads as a filled dot; its
    // rectangle's corner stays at (5, 5) at every size.
    g.setColour (juce::Colour (0xffff0000));
    g.drawEllipse (5.0f, 5.0f, diameter, diameter, size);
}
