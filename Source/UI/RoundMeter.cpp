#include "RoundMeter.h"

#include "Core/GlobalData.h"
#include "UI/EditorImages.h"

#include <cmath>

namespace
{

// The level shown after the previous one when the report says value.
float NextLevel (float previous, float value)
{
    auto level = std::isfinite (value) ? std::abs (value) : 0.0f;
    if (previous - 1.0f > level)
        level = previous - 1.0f;
    return level < 1.0f ? 1.0f : level;
}

juce::Colour WithAlpha (juce::uint32 rgb, int alpha)
{
    return juce::Colour (rgb).withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}
} // namespace

RoundMeter::RoundMeter (GlobalData* globalDataToUse)
    : globalData (globalDataToUse)
{
}

RoundMeter::RoundMeter (GlobalData* globalDataToUse, juce::Image faceToShow)
    : globalData (globalDataToUse),
      face (faceToShow),
      greyFace (EditorImages::GreyCopy (faceToShow))
{
}

void RoundMeter::SetFace (juce::Image faceToShow, juce::Image greyFaceToShow)
{
    face = faceToShow;
    greyFace = greyFaceToShow;
    repaint();
}

RoundMeter::~RoundMeter()
{
}

void RoundMeter::SetLevels (float first, float second)
{
    bool changed = false;
    {
        const std::lock_guard<std::mutex> guard (levelLock);
        const Levels next { NextLevel (levels.first, first), NextLevel (levels.second, second) };
        changed = next.first != levels.first || next.second != levels.second;
        levels = next;
    }
    // A steady level (a device reporting silence, or a held tone) repaints nothing.
    if (changed)
        levelsChanged.Raise();
}

RoundMeter::Levels RoundMeter::GetLevels() const
{
    const std::lock_guard<std::mutex> guard (levelLock);
    return levels;
}

void RoundMeter::RepaintIfChanged()
{
    if (levelsChanged.Take())
        repaint();
}

//==============================================================================
void RoundMeter::paint (juce::Graphics& g)
{
    repaintTimer.Update();
    const bool deactivated = globalData->deactivate;
    const auto& image = deactivated ? greyFace : face;
    if (image != shownFace.GetSource())
        shownFace.SetSource (image);
    shownFace.Draw (g, getWidth(), getHeight());
    if (deactivated)
        return;

    const auto shown = GetLevels();
    if (rings.getBounds() != getLocalBounds() || shown.first != ringsLevels.first || shown.second != ringsLevels.second)
    {
        rings = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics ringsGraphics (rings);
        const auto scale = (float) getWidth() / 155.0f;
        const auto boundary = 30.0f * scale; // radius between the two ring sets
        PaintInnerRings (ringsGraphics, shown.first, scale, boundary);
        PaintOuterRings (ringsGraphics, shown.second, scale, boundary);
        ringsLevels = shown;
    }
    g.drawImageAt (rings, 0, 0);
}

// Circles from diameter boundary - level up to the boundary; the smallest are
// the most transparent.
void RoundMeter::PaintInnerRings (juce::Graphics& g, float level, float scale, float boundary) const
{
    const auto c = level * scale >= boundary ? boundary : level;

    for (int i = (int) (boundary + 1.0f - c); (float) i < boundary; i += 2)
    {
        const auto alpha = i <= 0 ? 255 : (int) ((float) (i - (int) (boundary - c)) * (30.0f / c) * 8.5f);
        g.setColour (WithAlpha (0xf48200, alpha));
        PaintRing (g, i);
    }
}

// Circles from the boundary outward by the level, fading with their distance
// from the boundary.
void RoundMeter::PaintOuterRings (juce::Graphics& g, float level, float scale, float boundary) const
{
    const auto l = level * scale >= boundary ? boundary : level;

    for (int j = (int) boundary, m = 0; (float) j < boundary + l; j += 2, m += 2)
    {
        // The first ring is opaque whatever the level, also before the first
        // level arrives (0, where the fade would divide by zero).
        const auto alpha = j <= 30 || m == 0 ? 255 : (int) (255.0f - (30.0f / l) * 8.0f * (float) m);
        g.setColour (WithAlpha (0x17788b, alpha));
        PaintRing (g, j);
    }
}

void RoundMeter::PaintRing (juce::Graphics& g, int diameter) const
{
    g.drawEllipse ((float) (getWidth() / 2 - diameter / 2),
                   (float) (getHeight() / 2 - diameter / 2),
                   (float) diameter,
                   (float) diameter,
                   2.0f);
}
