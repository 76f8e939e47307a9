/*
 * Draws the two level histories as one-pixel bars above and below a red centre line; PushSamples
 * fills the rings from any thread and raises a flag that the repaint timer takes before
 * repainting.
 */
#include "KWDWaveMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float longestBar = 240.0f;

// Small level-2 samples are drawn larger so that quiet passages still show.
float Boost (float a)
{
    const auto level = (double) a;
    if (level <= 0.05)
        return a * 10.0f;
    if (level <= 0.1)
        return a * 6.0f;
    if (level <= 0.15)
        return a * 3.0f;
    if (level <= 0.2)
        return a * 2.0f;
    return a;
}

// A colour component: whole numbers below 256, 255 from there on.
juce::uint8 ColourLevel (float value)
{
    // Truncates toward zero and clamps, so 12.9 gives 12 and 300 gives 255.
    return (juce::uint8) (int) std::min (255.0f, value);
}

juce::Colour Rgb (float red, float green, float blue)
{
    return juce::Colour (ColourLevel (red), ColourLevel (green), ColourLevel (blue));
}
} // namespace

KWDWaveMeter::KWDWaveMeter()
{
    setSize (155, 90);
}

KWDWaveMeter::~KWDWaveMeter()
{
}

void KWDWaveMeter::PushSamples (float level1, float level2)
{
    ring1.Push (level2);
    ring2.Push (level1);
    samplesPushed.Raise();
}

void KWDWaveMeter::RepaintIfChanged()
{
    if (samplesPushed.Take())
        repaint();
}

//==============================================================================
void KWDWaveMeter::paint (juce::Graphics& g)
{
    repaintTimer.Update();
    g.fillAll (juce::Colours::antiquewhite);

    // Capping the width at the rings' capacity keeps ReadHistory within what the rings hold.
    const auto w = std::min (getWidth(), maxDrawnSamples);
    const auto y0 = getHeight() / 2;

    g.setColour (juce::Colour (0xffff0000));
    g.drawRect (0, y0, w, 1, 1);

    // Entry x of a history is the sample k = w - x pushes back.
    const auto upper = ring1.ReadHistory (w);
    const auto lower = ring2.ReadHistory (w);

    for (int x = 0; x < w; ++x)
    {
        const auto a = Boost (std::abs (upper[(size_t) x]) * 0.25f);
        const auto b = std::abs (lower[(size_t) x]) * 0.25f;

        // A raw sample of 2 scales to 0.5 and draws a 2-pixel bar; bars stop at 240 pixels.
        const auto u = std::min (longestBar, 4.0f * a);
        g.setColour (Rgb (0.0f, 2.0f * a * 2.56f, 2.0f * a * 2.56f));
        g.drawRect (x, (int) ((float) y0 - u), 1, (int) u, 1);

        const auto v = std::min (longestBar, 4.0f * b);
        g.setColour (Rgb (2.0f * b * 2.56f, 2.0f * b * 0.64f, 2.0f * b * 0.32f));
        g.drawRect (x, y0, 1, (int) v, 1);

        g.setColour (Rgb (v * 5.12f, v * 1.28f, v * 0.64f));
        g.drawRect (x, y0, 1, (int) v / 2, 1);
    }
}
