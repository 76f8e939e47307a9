#pragma once

#include <juce_graphics/juce_graphics.h>

/** Writes a picture as a palette PNG (colour type 3, 8 bits, with transparency per entry).

    The filmstrips hold hundreds of frames of a few flat colours; as palette PNGs they take about a
    third of the bytes that juce::PNGImageFormat's RGBA files take. Pictures with more than 256
    colours are reduced by median cut in premultiplied RGBA, so soft edges keep their weight;
    fully transparent pixels always stay exactly transparent (entry 0). The output depends only on
    the pixels. */
class IndexedPng
{
public:
    /** Encodes image (ARGB or RGB); empty on failure. */
    static juce::MemoryBlock Encode (const juce::Image& image);

private:
    static void WriteChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& data);
    static juce::uint32 Crc32 (const void* data, size_t size, juce::uint32 crc);
};
