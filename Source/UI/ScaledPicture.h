#pragma once

#include <juce_graphics/juce_graphics.h>

/** A picture (or one area of it, such as a filmstrip frame) together with a copy
    rescaled to the size it was last drawn at. Rescaling a large picture costs a
    whole frame's time at the large GUI sizes, so a paint at an unchanged size only
    copies pixels; a new size or a new area makes one new copy. The copy is drawn
    with the same call as the original would be, so it shows the same pixels.
    Message thread (used by the component that draws it). */
class ScaledPicture
{
public:
    ScaledPicture() = default;

    /** Shows newSource from now on and forgets the copy. A null image shows nothing. */
    void SetSource (juce::Image newSource);
    const juce::Image& GetSource() const noexcept { return source; }

    /** The whole picture stretched over (0, 0, width, height). */
    void Draw (juce::Graphics& g, int width, int height);

    /** The area of the picture stretched over (0, 0, width, height). */
    void Draw (juce::Graphics& g, int width, int height, juce::Rectangle<int> area);

    /** The copy that the last Draw made or reused; null before the first. */
    const juce::Image& GetCopy() const noexcept { return copy; }

private:
    juce::Image source, copy;
    juce::Rectangle<int> copiedArea;
    juce::Rectangle<int> visibleArea; // of the copy: the rest is fully transparent

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledPicture)
};
