#include "ScaledPicture.h"

#include <algorithm>

namespace
{
// The smallest rectangle that holds every pixel of the picture that is not fully
// transparent: drawing only that much leaves the same pixels behind (the frame over the
// round meter is mostly transparent, and blending its empty parts cost most of a frame at
// the large sizes).
juce::Rectangle<int> VisibleArea (const juce::Image& picture)
{
    if (! picture.hasAlphaChannel() || picture.getFormat() != juce::Image::ARGB)
        return picture.getBounds();

    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    int left = data.width, right = -1, top = data.height, bottom = -1;
    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
        {
            if (reinterpret_cast<const juce::PixelARGB*> (line + x * data.pixelStride)->getAlpha() == 0)
                continue;
            left = std::min (left, x);
            right = std::max (right, x);
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }
    }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

void ScaledPicture::SetSource (juce::Image newSource)
{
    source = newSource;
    copy = {};
    copiedArea = {};
    visibleArea = {};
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
        visibleArea = VisibleArea (copy);
    }
    if (visibleArea == copy.getBounds())
        g.drawImageAt (copy, 0, 0);
    else if (! visibleArea.isEmpty())
        g.drawImage (copy, visibleArea.getX(), visibleArea.getY(), visibleArea.getWidth(), visibleArea.getHeight(), visibleArea.getX(), visibleArea.getY(), visibleArea.getWidth(), visibleArea.getHeight());
}
