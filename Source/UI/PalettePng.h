#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

/** Reads a PNG of 8-bit palette entries (not interlaced), such as the knob and logo
    filmstrips, one row at a time into premultiplied pixels. JUCE's loader expands the
    whole picture through libpng first, which for a strip of 45,000 rows took half a
    second and twice the picture's size in memory; this keeps one row and the palette, so
    a strip can be shrunk while it is read. Pictures of any other kind are not valid here
    and are left to JUCE.
    Any thread; one reader is used by one thread. */
class PalettePng
{
public:
    /** Reads the header and the palette of the PNG in data (kept, not copied). */
    PalettePng (const void* data, size_t size);
    ~PalettePng();

    bool IsValid() const noexcept { return valid; }
    int GetWidth() const noexcept { return width; }
    int GetHeight() const noexcept { return height; }

    /** True when the palette has transparent entries (JUCE makes such a picture ARGB). */
    bool HasAlpha() const noexcept { return hasAlpha; }

    /** The next row, GetWidth() pixels, premultiplied; false when the data ends early
        or is damaged. */
    bool ReadRow (juce::PixelARGB* row);

private:
    bool ReadChunks (const juce::uint8* data, size_t size);

    bool valid = false;
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::array<juce::PixelARGB, 256> palette {};
    juce::MemoryBlock compressed;
    std::unique_ptr<juce::InputStream> inflater;
    std::vector<juce::uint8> row, previous;

    JUCE_DECLARE_NON_COPYABLE (PalettePng)
};
