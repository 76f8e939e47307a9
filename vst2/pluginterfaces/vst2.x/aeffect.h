// VST2 declarations for JUCE's VST2 client and hosting code, taken from Debian's
// fst headers (whose #warning notes to their own developers are switched off
// with -Wno-cpp where this is compiled). JUCE includes this file inside its own namespace, so it must not
// pull in any system header that was not included before.
#pragma once

// fst declares two structs shorter than hosts and JUCE lay them out: the
// speaker arrangement (a flexible array, where JUCE sizes the standard
// eight-speaker layout) and the pin properties (without the reserved bytes at
// their end). Rename fst's versions and declare the full ones below.
#define VstSpeakerArrangement fstFlexibleSpeakerArrangement
#define VstPinProperties fstShortPinProperties
#define FST_DONT_DEPRECATE_UNKNOWN 1 // JUCE names every speaker layout, known to fst or not
#define FST2VST 1                    // the effect struct is called AEffect, as JUCE declares it
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

// fst's pin properties end after the short label; JUCE writes the short label
// with its terminating zero into the reserved bytes that follow it.
struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};
