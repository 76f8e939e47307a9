#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pictures of the main page's panel: the front plate behind everything, the round meter's
    face and the frame that lies over the meter. All are drawn in the editor's base pixels
    (PanelLayout) and mapped onto their own pixel sizes. */
namespace PanelPainter
{
/** Front plate, 2853 x 521, opaque: anodised plate with knob seats, scales, engraved labels,
    screws and the recesses of the lamp, power switch, clip LED and presets button. */
juce::Image PaintFrontPlate();

/** Frame over the round meter, 1600 x 438 (two pixels per base pixel from the frame's corner):
    a bezel around the meter window; the window and everything outside the bezel are transparent,
    so the meter and the front plate show through. */
juce::Image PaintFrame();

/** Round meter face, 800 x 480, opaque: dark glass with the polar scale the meter's rings use. */
juce::Image PaintMeterFace();
} // namespace PanelPainter
