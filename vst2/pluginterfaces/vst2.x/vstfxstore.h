// The VST2 bank file layout. JUCE's VST3 client writes and reads it when the
// VST3 build replaces the VST2 build, so a host can move a VST2 project's state
// to the VST3 plug-in. Every field is stored big-endian by the writer.
#pragma once

#ifndef KWD_VST2_FXSTORE_DECLARED
#define KWD_VST2_FXSTORE_DECLARED

struct fxBank
{
    int chunkMagic; // 'CcnK'
    int byteSize;   // size of the bank after this field
    int fxMagic;    // 'FBCh' for an opaque chunk
    int version;    // 1 or 2
    int fxID;       // the plug-in's unique id
    int fxVersion;  // the plug-in's version
    int numPrograms;
    int currentProgram; // version 2 only
    char future[124];

    union
    {
        struct
        {
            int size; // chunk size in bytes
            char chunk[8];
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "bank fields are 32 bits");
static_assert (__builtin_offsetof(fxBank, content) == 156, "chunk size must sit at byte 156 of the bank header");
static_assert (__builtin_offsetof(fxBank, content.data.chunk) == 160, "chunk data must start at byte 160");

#endif
