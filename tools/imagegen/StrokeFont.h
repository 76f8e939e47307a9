#pragma once

#include <juce_graphics/juce_graphics.h>

/** A single-line engraving alphabet (capitals, digits, space, '-' and '.') drawn as stroked paths.

    The panel lettering comes from here rather than from a system typeface, so the pictures look
    like engraved metal and come out byte for byte the same on every machine, whatever fonts are
    installed. Glyphs are designed on a grid 6 units high; every size is a scaled copy. */
class StrokeFont
{
public:
    /** Centre lines of the text, its cap height capHeight, its left end at x 0 and its baseline at
        y 0 (capitals rise to -capHeight). Letters not in the alphabet are left out. */
    static juce::Path TextPath (const juce::String& text, float capHeight);

    /** Width of TextPath (text, capHeight) from the first stroke to the last, strokes not widened. */
    static float TextWidth (const juce::String& text, float capHeight);

    /** Strokes the text centred on centre (middle of the cap height), with line width
        capHeight * weight and round ends, in the graphics context's current colour or fill. */
    static void DrawCentred (juce::Graphics& g,
                             const juce::String& text,
                             juce::Point<float> centre,
                             float capHeight,
                             float weight = 0.14f);

    /** Engraved look: a dark lip above and left, a faint highlight below, then the filled groove. */
    static void DrawEngraved (juce::Graphics& g,
                              const juce::String& text,
                              juce::Point<float> centre,
                              float capHeight,
                              juce::Colour fill,
                              float weight = 0.14f);

private:
    static constexpr float gridHeight = 6.0f;
    static constexpr float letterGap = 1.5f;

    /** The outline of one glyph in grid units as a juce::Path string, and its advance width. */
    struct Glyph
    {
        const char* path;
        float width;
    };

    static const Glyph* FindGlyph (juce::juce_wchar letter);
};
