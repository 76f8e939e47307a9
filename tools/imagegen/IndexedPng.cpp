/*
 * Builds a palette PNG by hand. Encode counts the premultiplied colours of all visible pixels and
 * sorts them. It reduces them by MedianCut to at most 255 and maps each colour to its nearest
 * entry, keeping index 0 for fully transparent pixels. It then writes the header, the palette,
 * per-entry alpha and the zlib-compressed rows as chunks through WriteChunk, which seals each
 * chunk with Crc32.
 */
#include "IndexedPng.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace
{
// An 8-bit index holds 256 entries: one transparent entry plus up to 255 from MedianCut.
constexpr int paletteSize = 256;

/** A colour as premultiplied A, R, G, B (0 to 255) with the number of pixels that have it. */
struct Swatch
{
    std::array<int, 4> channels;
    juce::uint64 count;
};

using Channels = std::array<int, 4>;

Channels Split (juce::uint32 argb)
{
    return { (int) (argb >> 24) & 255, (int) (argb >> 16) & 255, (int) (argb >> 8) & 255, (int) argb & 255 };
}

// ARGB pixels come back premultiplied, as JUCE stores them. RGB pixels get alpha 255, so they
// always count as visible.
juce::uint32 PremultipliedPixel (const juce::Image::BitmapData& pixels, int x, int y)
{
    const auto* p = pixels.getPixelPointer (x, y);

    if (pixels.pixelFormat == juce::Image::ARGB)
        return reinterpret_cast<const juce::PixelARGB*> (p)->getNativeARGB();

    return 0xff000000u | reinterpret_cast<const juce::PixelRGB*> (p)->getNativeARGB();
}

// Count-weighted mean of each channel. Every box passed here holds at least one swatch, so total
// is above zero.
std::array<double, 4> Mean (const std::vector<Swatch>& swatches)
{
    std::array<double, 4> sum {};
    double total = 0.0;

    for (const auto& s : swatches)
    {
        for (size_t c = 0; c < 4; ++c)
            sum[c] += (double) s.channels[c] * (double) s.count;

        total += (double) s.count;
    }

    for (auto& value : sum)
        value /= total;

    return sum;
}

/** Per channel, the summed squared distance of the box's pixels from their mean. */
std::array<double, 4> Spread (const std::vector<Swatch>& swatches)
{
    const auto mean = Mean (swatches);
    std::array<double, 4> spread {};

    for (const auto& s : swatches)
        for (size_t c = 0; c < 4; ++c)
            spread[c] += juce::square ((double) s.channels[c] - mean[c]) * (double) s.count;

    return spread;
}

double Total (const std::array<double, 4>& values)
{
    return values[0] + values[1] + values[2] + values[3];
}

/** Median cut: splits the box with the largest spread along its widest channel, at the pixel
    median, until there are `entries` boxes or nothing is left to split. */
std::vector<Channels> MedianCut (std::vector<Swatch> swatches, int entries)
{
    std::vector<std::vector<Swatch>> boxes { std::move (swatches) };

    while ((int) boxes.size() < entries)
    {
        auto widest = boxes.end();
        double widestSpread = 0.0;

        for (auto box = boxes.begin(); box != boxes.end(); ++box)
        {
            // A box of one colour scores 0 and is never split. The comparison is strict, so if
            // every box scores 0 the loop ends with fewer boxes than asked. With 255 or fewer
            // distinct colours, each colour therefore ends in its own box and keeps its exact
            // value.
            const auto spread = box->size() > 1 ? Total (Spread (*box)) : 0.0;

            if (spread > widestSpread)
            {
                widestSpread = spread;
                widest = box;
            }
        }

        if (widest == boxes.end())
            break;

        const auto spread = Spread (*widest);
        // Splits along the channel with the largest spread, taking the first channel on a tie.
        // Swatches that tie in that channel are ordered by all four channels, so the result does
        // not depend on input order.
        const auto channel = (size_t) std::distance (spread.begin(), std::max_element (spread.begin(), spread.end()));
        auto& box = *widest;
        std::sort (box.begin(), box.end(), [channel] (const Swatch& a, const Swatch& b) {
            return a.channels[channel] != b.channels[channel] ? a.channels[channel] < b.channels[channel] : a.channels < b.channels;
        });

        juce::uint64 total = 0;

        for (const auto& s : box)
            total += s.count;

        juce::uint64 running = 0;
        size_t cut = 1;

        // The cut is the first index where the swatches before it hold at least half the pixels.
        // It stays within 1 to size - 1, so both halves are non-empty. Example: counts 1, 1, 1, 1
        // give a total of 4; running reaches 2 at cut 2, so each half gets two swatches.
        for (; cut < box.size() - 1; ++cut)
        {
            running += box[cut - 1].count;

            if (2 * running >= total)
                break;
        }

        std::vector<Swatch> upper (box.begin() + (std::ptrdiff_t) cut, box.end());
        box.resize (cut);
        boxes.push_back (std::move (upper));
    }

    std::vector<Channels> palette;

    for (const auto& box : boxes)
    {
        const auto mean = Mean (box);
        // Each entry is its box's pixel-weighted mean, rounded to whole premultiplied values.
        palette.push_back ({ juce::roundToInt (mean[0]), juce::roundToInt (mean[1]), juce::roundToInt (mean[2]), juce::roundToInt (mean[3]) });
    }

    return palette;
}

int Nearest (const std::vector<Channels>& palette, const Channels& colour)
{
    // Squared distance over all four channels. The strict comparison keeps the lowest index on a
    // tie. The largest possible sum, 4 x 255 x 255 = 260100, fits an int.
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();

    for (size_t i = 0; i < palette.size(); ++i)
    {
        int distance = 0;

        for (size_t c = 0; c < 4; ++c)
            distance += juce::square (palette[i][c] - colour[c]);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }

    return best;
}
} // namespace

juce::MemoryBlock IndexedPng::Encode (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::unordered_map<juce::uint32, juce::uint64> histogram;

    // Fully transparent pixels are left out of the count, so they neither take palette entries nor
    // pull the means.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (const auto argb = PremultipliedPixel (pixels, x, y); (argb >> 24) != 0)
                ++histogram[argb];

    // Sorted, so that the palette does not depend on the hash table's order.
    std::vector<std::pair<juce::uint32, juce::uint64>> colours (histogram.begin(), histogram.end());
    std::sort (colours.begin(), colours.end());
    std::vector<Swatch> swatches;

    for (const auto& [argb, count] : colours)
        swatches.push_back ({ Split (argb), count });

    // Entry 0 is fully transparent; the rest come from the picture's own colours.
    std::vector<Channels> palette { { 0, 0, 0, 0 } };
    // MedianCut gets 255 boxes, so together with entry 0 the palette holds at most 256. An
    // all-transparent picture yields a palette with entry 0 only.
    const auto cut = swatches.empty() ? std::vector<Channels>() : MedianCut (swatches, paletteSize - 1);
    palette.insert (palette.end(), cut.begin(), cut.end());

    std::unordered_map<juce::uint32, juce::uint8> indexOf;

    for (const auto& entry : colours)
        indexOf[entry.first] = (juce::uint8) (1 + Nearest (cut, Split (entry.first)));

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (pixels.width);
    header.writeIntBigEndian (pixels.height);
    const juce::uint8 ihdrTail[] = { 8, 3, 0, 0, 0 }; // 8 bits, palette, deflate, no filter set, not interlaced
    header.write (ihdrTail, sizeof (ihdrTail));

    juce::MemoryOutputStream entries, alphas;

    for (const auto& [a, r, g, b] : palette)
    {
        // PNG palettes hold straight colour, so each channel is divided back by alpha. Example:
        // with a = 128 and c = 64, 64 x 255 / 128 = 127.5, which rounds to 128. Entry 0 becomes
        // black with alpha 0.
        const auto unpremultiply = [a = a] (int c) { return a == 0 ? 0 : juce::jlimit (0, 255, juce::roundToInt (c * 255.0 / a)); };
        entries.writeByte ((char) unpremultiply (r));
        entries.writeByte ((char) unpremultiply (g));
        entries.writeByte ((char) unpremultiply (b));
        alphas.writeByte ((char) a);
    }

    juce::MemoryOutputStream compressed;
    {
        // The compressor lives in its own scope, so it is finished and destroyed before compressed
        // is read for the IDAT chunk. Each row is one filter byte followed by one index per pixel.
        juce::GZIPCompressorOutputStream zlib (compressed, 9);
        juce::HeapBlock<juce::uint8> row ((size_t) pixels.width + 1);

        for (int y = 0; y < pixels.height; ++y)
        {
            row[0] = 0; // filter "none": palette indexes do not predict well

            for (int x = 0; x < pixels.width; ++x)
            {
                const auto argb = PremultipliedPixel (pixels, x, y);
                // Transparent pixels map straight to 0; every other pixel takes its colour's
                // palette index.
                row[(size_t) x + 1] = (argb >> 24) == 0 ? 0 : indexOf[argb];
            }

            zlib.write (row, (size_t) pixels.width + 1);
        }

        zlib.flush();
    }

    juce::MemoryOutputStream png;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    png.write (signature, sizeof (signature));
    // PNG needs this order: IHDR first, PLTE before tRNS, both before IDAT, and IEND last. tRNS
    // holds one alpha per palette entry.
    WriteChunk (png, "IHDR", header.getMemoryBlock());
    WriteChunk (png, "PLTE", entries.getMemoryBlock());
    WriteChunk (png, "tRNS", alphas.getMemoryBlock());
    WriteChunk (png, "IDAT", compressed.getMemoryBlock());
    WriteChunk (png, "IEND", {});
    return png.getMemoryBlock();
}

void IndexedPng::WriteChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& data)
{
    // Chunk layout: the data length big-endian, the 4-byte type, the data, then a CRC over the
    // type and the data but not the length.
    out.writeIntBigEndian ((int) data.getSize());
    out.write (type, 4);
    out.write (data.getData(), data.getSize());
    // The CRC starts at all ones, runs over the type, continues over the data and is inverted at
    // the end.
    const auto crc = Crc32 (data.getData(), data.getSize(), Crc32 (type, 4, 0xffffffffu));
    out.writeIntBigEndian ((int) (crc ^ 0xffffffffu));
}

juce::uint32 IndexedPng::Crc32 (const void* data, size_t size, juce::uint32 crc)
{
    // Lookup table for the CRC-32 that PNG uses, built once on first use. Entry n is n run through
    // eight one-bit steps.
    static const auto table = [] {
        std::array<juce::uint32, 256> t {};

        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;

            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

            t[n] = c;
        }

        return t;
    }();

    const auto* bytes = static_cast<const juce::uint8*> (data);

    // One byte at a time: the low byte of crc xor the input byte picks a table entry, which is
    // xored with crc shifted right by 8.
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xffu] ^ (crc >> 8);

    return crc;
}
