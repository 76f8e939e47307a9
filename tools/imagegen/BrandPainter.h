#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pictures around the panel: the turning logo of the loading page, the sad face of the
    device-not-found page, the preset page's background, the maker's logo and the folder icon. */
namespace BrandPainter
{
/** Frames in the logo animation; the last frame leads back into the first. */
constexpr int logoFrames = 150;

/** Logo animation, 300 x 45000: logoFrames square frames top to bottom, a cloud with a ring of
    lights running once around it; transparent around the mark (the page behind it is white). */
juce::Image PaintLoadAnimation();

/** Sad face, 300 x 300, transparent outside the face. */
juce::Image PaintSadSmiley();

/** Preset page background, 2560 x 1600, opaque: dark blue with soft clouds and wave lines (the
    page draws it at half opacity over its own blue). */
juce::Image PaintPresetBackground();

/** The maker's logo, 230 x 80, light on transparent (it is shown on dark blue). */
juce::Image PaintLogo();

/** Folder icon, 1600 x 1600, transparent around the folder. */
juce::Image PaintFolderIcon();
} // namespace BrandPainter
