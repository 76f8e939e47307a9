#include "ScaledPicture.h"

void ScaledPicture::SetSource (juce::Image newSource)
{
    source = newSource;
    copy = {};
    copiedArea = {};
}

void ScaledPicture::Draw (juce::Graphics& g, int width, int height)
{
    Draw (g, width, height, source.getBounds());
}

void ScaledPicture::Draw (juce::Graphics& g, int width, int height, juce::Rectangle<int> area)
{
    if (! source.isValid() || width <= 0 || height <= 0 || area.isEmpty())
        return;

    if (area.getWidth() == width && area.getHeight() == height)
    {
        // Already at its size (a strip made for the knob's size): the pixels themselves, no copy.
        g.drawImage (source, 0, 0, width, height, area.getX(), area.getY(), width, height);
        return;
    }

    if (! copy.isValid() || copy.getWidth() != width || copy.getHeight() != height || copiedArea != area)
    {
        copy = juce::Image (source.getFormat(), width, height, true);
        juce::Graphics scaler (copy);
        scaler.drawImage (source, 0, 0, width, height, area.getX(), area.getY(), area.getWidth(), area.getHeight());
        copiedArea = area;
    }
    g.drawImageAt (copy, 0, 0);
}
