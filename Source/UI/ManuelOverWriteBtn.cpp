#include "ManuelOverWriteBtn.h"

ManuelOverWriteBtn::ManuelOverWriteBtn (int knobIndex)
    : index (knobIndex)
{
}

void ManuelOverWriteBtn::SetScale (float newScale)
{
    scale = newScale;
}

void ManuelOverWriteBtn::paint (juce::Graphics& g)
{
    const auto side = (int) (8.0f + 8.0f * scale);

    // An outline as thick as the square is wide fills it.
    g.setColour (juce::Colour (0xffff0000));
    g.drawRect (0, 0, side, side, 50);
}
