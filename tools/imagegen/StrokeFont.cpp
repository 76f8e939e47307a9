/*
 * Turns text into stroked line drawings from a built-in table of glyph outlines, so the lettering
 * does not depend on installed fonts. FindGlyph looks up each upper-cased character. TextPath lays
 * the found outlines side by side in grid units and scales them to the cap height. TextWidth
 * measures the same run, which lets DrawCentred shift the path onto a centre point. DrawEngraved
 * strokes the text three times in a fixed order, and characters missing from the table are
 * skipped, taking no width.
 */
#include "StrokeFont.h"

namespace
{
// Round letters are cubic arcs; x runs 0 to the glyph width, y 0 (cap line) to 6 (baseline).
constexpr const char* roundO = "m 2 0 c 3.1 0 4 1.3 4 3 c 4 4.7 3.1 6 2 6 c 0.9 6 0 4.7 0 3 c 0 1.3 0.9 0 2 0 z";
constexpr const char* openC = "m 3.9 1 c 3.5 0.4 2.8 0 2 0 c 0.9 0 0 1.3 0 3 c 0 4.7 0.9 6 2 6 c 2.8 6 3.5 5.6 3.9 5";
constexpr const char* bowlP = "m 0 6 l 0 0 l 2.4 0 c 3.4 0 4 0.7 4 1.6 c 4 2.5 3.4 3.2 2.4 3.2 l 0 3.2";
} // namespace

const StrokeFont::Glyph* StrokeFont::FindGlyph (juce::juce_wchar letter)
{
    struct Entry
    {
        juce::juce_wchar letter;
        Glyph glyph;
    };

    // These function statics are declared before the table, so the raw pointers the table keeps
    // into them refer to strings that already exist. Statics are destroyed in reverse order, so
    // the strings outlive the table.
    static const juce::String letterC (openC), letterO (roundO), letterP (bowlP);
    static const juce::String letterQ = letterO + " m 2.5 4.5 l 4 6.3";
    static const juce::String letterR = letterP + " m 2.1 3.2 l 4 6";

    // Each entry gives the outline in grid units and an advance width that excludes the letter
    // gap. 'I' and '.' have width 0, so they take only the gap, and the space has an empty outline
    // and only width.
    static const Entry entries[] = {
        { 'A', { "m 0 6 l 2 0 l 4 6 m 0.7 4 l 3.3 4", 4.0f } },
        { 'B', { "m 0 3 l 2.4 3 c 3.4 3 3.9 3.6 3.9 4.5 c 3.9 5.4 3.3 6 2.4 6 l 0 6 l 0 0 l 2.2 0 c 3.1 0 3.6 0.6 3.6 1.5 c 3.6 2.4 3.1 3 2.2 3", 4.0f } },
        { 'C', { letterC.toRawUTF8(), 4.0f } },
        { 'D', { "m 0 0 l 0 6 l 1.6 6 c 3.2 6 4 4.7 4 3 c 4 1.3 3.2 0 1.6 0 z", 4.0f } },
        { 'E', { "m 3.8 0 l 0 0 l 0 6 l 3.8 6 m 0 3 l 3 3", 3.8f } },
        { 'F', { "m 3.8 0 l 0 0 l 0 6 m 0 3 l 3 3", 3.8f } },
        { 'G', { "m 3.9 1 c 3.5 0.4 2.8 0 2 0 c 0.9 0 0 1.3 0 3 c 0 4.7 0.9 6 2 6 c 3.2 6 4 5.2 4 4 l 4 3.3 l 2.3 3.3", 4.0f } },
        { 'H', { "m 0 0 l 0 6 m 4 0 l 4 6 m 0 3 l 4 3", 4.0f } },
        { 'I', { "m 0 0 l 0 6", 0.0f } },
        { 'J', { "m 3 0 l 3 4.5 c 3 5.4 2.4 6 1.5 6 c 0.6 6 0 5.4 0 4.5", 3.0f } },
        { 'K', { "m 0 0 l 0 6 m 4 0 l 0 3.6 m 1.4 2.5 l 4 6", 4.0f } },
        { 'L', { "m 0 0 l 0 6 l 3.6 6", 3.6f } },
        { 'M', { "m 0 6 l 0 0 l 2.5 4.4 l 5 0 l 5 6", 5.0f } },
        { 'N', { "m 0 6 l 0 0 l 4 6 l 4 0", 4.0f } },
        { 'O', { letterO.toRawUTF8(), 4.0f } },
        { 'P', { letterP.toRawUTF8(), 4.0f } },
        { 'Q', { letterQ.toRawUTF8(), 4.0f } },
        { 'R', { letterR.toRawUTF8(), 4.0f } },
        { 'S', { "m 3.8 0.9 c 3.4 0.3 2.8 0 2 0 c 0.9 0 0.2 0.6 0.2 1.5 c 0.2 3.3 3.9 2.6 3.9 4.5 c 3.9 5.4 3.1 6 2 6 c 1.1 6 0.4 5.6 0 5", 4.0f } },
        { 'T', { "m 0 0 l 4 0 m 2 0 l 2 6", 4.0f } },
        { 'U', { "m 0 0 l 0 4.2 c 0 5.3 0.8 6 2 6 c 3.2 6 4 5.3 4 4.2 l 4 0", 4.0f } },
        { 'V', { "m 0 0 l 2 6 l 4 0", 4.0f } },
        { 'W', { "m 0 0 l 1.3 6 l 2.5 1.6 l 3.7 6 l 5 0", 5.0f } },
        { 'X', { "m 0 0 l 4 6 m 4 0 l 0 6", 4.0f } },
        { 'Y', { "m 0 0 l 2 3 l 4 0 m 2 3 l 2 6", 4.0f } },
        { 'Z', { "m 0 0 l 4 0 l 0 6 l 4 6", 4.0f } },
        { '0', { letterO.toRawUTF8(), 4.0f } },
        { '1', { "m 1 1.2 l 2.4 0 l 2.4 6", 2.4f } },
        { '2', { "m 0.2 1.4 c 0.5 0.5 1.2 0 2 0 c 3.1 0 3.8 0.7 3.8 1.7 c 3.8 3.4 0 4.2 0 6 l 4 6", 4.0f } },
        { '3', { "m 0.2 0.8 c 0.6 0.3 1.2 0 2 0 c 3.1 0 3.7 0.6 3.7 1.5 c 3.7 2.4 3 2.9 1.8 2.9 c 3.2 2.9 4 3.6 4 4.5 c 4 5.4 3.2 6 2 6 c 1.1 6 0.4 5.7 0 5.1", 4.0f } },
        { '4', { "m 3 6 l 3 0 l 0 4.2 l 4 4.2", 4.0f } },
        { '5', { "m 3.8 0 l 0.5 0 l 0.2 2.8 c 0.7 2.4 1.3 2.2 2 2.2 c 3.2 2.2 4 3 4 4.1 c 4 5.3 3.1 6 2 6 c 1.1 6 0.4 5.7 0 5.1", 4.0f } },
        { '6', { "m 3.6 0.6 c 3.2 0.2 2.7 0 2 0 c 0.8 0 0 1.4 0 3.4 c 0 5.1 0.8 6 2 6 c 3.2 6 4 5.2 4 4.1 c 4 3 3.2 2.3 2 2.3 c 1 2.3 0.3 2.9 0 3.6", 4.0f } },
        { '7', { "m 0 0 l 4 0 l 1.4 6", 4.0f } },
        { '8', { "m 2 2.9 c 3 2.9 3.7 2.4 3.7 1.45 c 3.7 0.6 3 0 2 0 c 1 0 0.3 0.6 0.3 1.45 c 0.3 2.4 1 2.9 2 2.9 c 3.2 2.9 4 3.6 4 4.5 c 4 5.4 3.2 6 2 6 c 0.8 6 0 5.4 0 4.5 c 0 3.6 0.8 2.9 2 2.9 z", 4.0f } },
        { '9', { "m 0.4 5.4 c 0.8 5.8 1.3 6 2 6 c 3.2 6 4 4.6 4 2.6 c 4 0.9 3.2 0 2 0 c 0.8 0 0 0.8 0 1.9 c 0 3 0.8 3.7 2 3.7 c 3 3.7 3.7 3.1 4 2.4", 4.0f } },
        { '-', { "m 0.3 3.2 l 3 3.2", 3.3f } },
        { '.', { "m 0 5.9 l 0 6", 0.0f } },
        { ' ', { "", 2.5f } },
    };

    for (const auto& entry : entries)
        if (entry.letter == letter)
            return &entry.glyph;

    // Null for any character not listed; both callers then skip it without advancing.
    return nullptr;
}

juce::Path StrokeFont::TextPath (const juce::String& text, float capHeight)
{
    // Glyphs are 6 units high, so a cap height of 12 gives scale 2.
    const auto scale = capHeight / gridHeight;
    juce::Path result;
    float x = 0.0f;

    for (auto letter : text)
    {
        const auto* glyph = FindGlyph (juce::CharacterFunctions::toUpperCase (letter));

        if (glyph == nullptr)
            continue;

        juce::Path outline;
        outline.restoreFromString (glyph->path);
        // Shifting up by the grid height first puts each glyph's baseline at y 0 and its cap line
        // at -6; the scale then maps both. For "AB" at cap height 12, B starts at x (4 + 1.5) * 2
        // = 11.
        result.addPath (outline, juce::AffineTransform::translation (x, -gridHeight).scaled (scale));
        x += glyph->width + letterGap;
    }

    return result;
}

float StrokeFont::TextWidth (const juce::String& text, float capHeight)
{
    float width = 0.0f;
    int letters = 0;

    for (auto letter : text)
    {
        if (const auto* glyph = FindGlyph (juce::CharacterFunctions::toUpperCase (letter)))
        {
            width += glyph->width;
            ++letters;
        }
    }

    // Gaps are counted only between letters, so "AB" at cap height 12 is (4 + 4 + 1.5) * 2 = 19.
    // Empty or all-unknown text gives jmax (0, -1) = 0 gaps and width 0.
    return (width + letterGap * (float) juce::jmax (0, letters - 1)) * capHeight / gridHeight;
}

void StrokeFont::DrawCentred (juce::Graphics& g,
                              const juce::String& text,
                              juce::Point<float> centre,
                              float capHeight,
                              float weight)
{
    const auto path = TextPath (text, capHeight);
    // The path has its left end at x 0 and its baseline at y 0. Moving left by half the width and
    // down by half the cap height puts the middle of the letters on centre.
    const auto origin = centre.translated (-0.5f * TextWidth (text, capHeight), 0.5f * capHeight);
    // Line width scales with the cap height: weight 0.14 at cap height 20 gives 2.8 pixels.
    // Rounded ends make the zero-width '.' stroke show as a dot.
    g.strokePath (path,
                  juce::PathStrokeType (capHeight * weight, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (origin));
}

void StrokeFont::DrawEngraved (juce::Graphics& g,
                               const juce::String& text,
                               juce::Point<float> centre,
                               float capHeight,
                               juce::Colour fill,
                               float weight)
{
    const auto lip = capHeight * 0.06f;
    // Highlight goes down-right first, then shadow up-left, then the fill over both, so only the
    // offset edges of the first two stay visible. At cap height 20 the lip is 1.2 pixels.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    DrawCentred (g, text, centre.translated (lip, lip), capHeight, weight);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    DrawCentred (g, text, centre.translated (-lip, -lip), capHeight, weight);
    g.setColour (fill);
    DrawCentred (g, text, centre, capHeight, weight);
}
