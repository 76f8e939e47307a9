/*
 * Decodes an 8-bit palette PNG one row at a time. The constructor checks the signature, and
 * ReadChunks collects the header, the palette, the transparency and the image data. The image data
 * is gathered into one block, and a zlib inflater then streams from that block. Each ReadRow call
 * swaps the two row buffers so that previous holds the last decoded row, inflates the next row's
 * filter byte and indices, undoes the filter in place and looks each index up in the premultiplied
 * palette. The inflater reads compressed without copying it, and compressed is declared before
 * inflater, so the inflater is destroyed first.
 */
#include "PalettePng.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
constexpr juce::uint8 signature[] = { 137, 80, 78, 71, 13, 10, 26, 10 };
constexpr int paletteColourType = 3;

// Reads four bytes most significant first: 0, 0, 1, 2 gives 258.
juce::uint32 BigEndian (const juce::uint8* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}

// Returns whichever neighbour is closest to a + b - c, preferring a, then b, on ties. For a=10,
// b=20, c=15: p=15, pa=5, pb=5, pc=0, so c (15) wins.
juce::uint8 Paeth (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return (juce::uint8) (pa <= pb && pa <= pc ? a : pb <= pc ? b
                                                              : c);
}
} // namespace

PalettePng::PalettePng (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // A buffer that is too short or has other leading bytes leaves the reader invalid.
    if (size < sizeof (signature) || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return;
    if (! ReadChunks (bytes + sizeof (signature), size - sizeof (signature)))
        return;

    inflater = std::make_unique<juce::GZIPDecompressorInputStream> (new juce::MemoryInputStream (compressed, false),
                                                                    true,
                                                                    juce::GZIPDecompressorInputStream::zlibFormat);
    // Index 0 holds the row's filter byte. Both buffers start zeroed, so the first row's upper
    // neighbours are 0.
    row.assign ((size_t) width + 1, 0);
    previous.assign ((size_t) width + 1, 0);
    valid = true;
}

PalettePng::~PalettePng() = default;

bool PalettePng::ReadChunks (const juce::uint8* data, size_t size)
{
    bool header = false;
    // Each chunk takes 12 bytes beyond its body: length, type and a trailing CRC, which is not
    // checked. The loop stops once fewer than 12 bytes remain.
    for (size_t at = 0; at + 12 <= size;)
    {
        const auto length = (size_t) BigEndian (data + at);
        // Written as a subtraction, so a huge length cannot overflow; the loop condition keeps
        // size - at - 12 non-negative.
        if (length > size - at - 12)
            return false;
        const auto* type = data + at + 4;
        const auto* body = data + at + 8;

        if (std::memcmp (type, "IHDR", 4) == 0)
        {
            // Width, height, bit depth, colour type, compression, filter, interlace.
            if (length != 13 || body[8] != 8 || body[9] != paletteColourType || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            width = (int) BigEndian (body);
            height = (int) BigEndian (body + 4);
            // A later IHDR replaces an earlier one. The width limit bounds each row buffer to
            // 65,537 bytes.
            header = width > 0 && height > 0 && width <= 1 << 16 && height <= 1 << 20;
        }
        else if (std::memcmp (type, "PLTE", 4) == 0)
        {
            // At most 256 entries. Indices past the listed count keep their initial value.
            if (length % 3 != 0 || length / 3 > palette.size())
                return false;
            for (size_t i = 0; i < length / 3; ++i)
                palette[i].setARGB (255, body[3 * i], body[3 * i + 1], body[3 * i + 2]);
        }
        else if (std::memcmp (type, "tRNS", 4) == 0)
        {
            if (length > palette.size())
                return false;
            for (size_t i = 0; i < length; ++i)
                palette[i].setAlpha (body[i]);
            // An empty tRNS leaves hasAlpha false.
            hasAlpha = length > 0;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            // The image data may span several IDAT chunks; their bodies form a single zlib stream.
            compressed.append (body, length);
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            // Chunks after IEND are ignored, and unknown chunk types are skipped.
            break;
        }
        at += length + 12;
    }
    if (! header || compressed.isEmpty())
        return false;

    // Premultiplied once, after all chunks, so PLTE and tRNS may come in either order and ReadRow
    // only copies entries.
    for (auto& entry : palette)
        entry.premultiply();
    return true;
}

bool PalettePng::ReadRow (juce::PixelARGB* out)
{
    if (! valid)
        return false;
    std::swap (row, previous);
    // A short read means the data ended early.
    if (inflater->read (row.data(), (int) row.size()) != (int) row.size())
        return false;

    // Each row starts with its filter; with one byte per pixel the left neighbour is the
    // previous byte of the row.
    auto* r = row.data() + 1;
    const auto* up = previous.data() + 1;
    // Filters 0–4 only; any other value makes the reader invalid for every later call.
    switch (row[0])
    {
        case 0:
            break;
        case 1:
            // Starts at 1 because the first pixel's left neighbour counts as 0.
            for (int x = 1; x < width; ++x)
                r[x] = (juce::uint8) (r[x] + r[x - 1]);
            break;
        case 2:
            for (int x = 0; x < width; ++x)
                r[x] = (juce::uint8) (r[x] + up[x]);
            break;
        case 3:
            for (int x = 0; x < width; ++x)
                r[x] = (juce::uint8) (r[x] + (((x > 0 ? r[x - 1] : 0) + up[x]) >> 1));
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                r[x] = (juce::uint8) (r[x] + Paeth (x > 0 ? r[x - 1] : 0, up[x], x > 0 ? up[x - 1] : 0));
            break;
        default:
            valid = false;
            return false;
    }

    // out must have room for width pixels.
    for (int x = 0; x < width; ++x)
        out[x] = palette[r[x]];
    return true;
}
