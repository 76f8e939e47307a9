#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/** Every picture the plug-in embeds, by file name (the binary-data name is the file name with
    '.' replaced by '_').

    Which file shows which state of the two image buttons:
    - OnKnob.png: the lamp lit, lamp state 1 (the button's image A);
    - OffKnob.png: the lamp dark, lamp state 0 (image B);
    - BypassOn.png: the power switch off, state 1, the plug-in switched off (image A);
    - BypassOff.png: the power switch on, state 0, the plug-in active (image B).
    The round meter's face is Meter1.png. Logo.png and Bkt.png are the same bytes. */
namespace ImageSet
{
/** How a picture is stored. */
enum class Encoding
{
    png,        // juce::PNGImageFormat: RGBA (or RGB for opaque pictures), exact
    indexedPng, // palette PNG (IndexedPng): a third of the size for flat-coloured filmstrips
    jpeg        // juce::JPEGImageFormat at moderate quality, for the large opaque backgrounds
};

/** One painted picture and the files it is written to (several names share one encoding). */
struct Entry
{
    juce::StringArray fileNames;
    std::function<juce::Image()> paint;
    Encoding encoding;
};

/** The whole set, in the order it is written. */
std::vector<Entry> AllEntries();

/** Encodes a picture; empty on failure. */
juce::MemoryBlock Encode (const juce::Image& image, Encoding encoding);

/** Paints entry, encodes it once and writes it under each of its names into folder.
    Returns an error text, or an empty one on success. */
juce::String Write (const Entry& entry, const juce::File& folder);
} // namespace ImageSet
