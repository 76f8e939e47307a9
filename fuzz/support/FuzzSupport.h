#pragma once

#include "Plugin/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

// libFuzzer's entry points: every target defines LLVMFuzzerTestOneInput, the
// support defines LLVMFuzzerInitialize.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** What every fuzz target shares. Each target's LLVMFuzzerTestOneInput runs on
    the fuzzing thread, which is JUCE's message thread: LLVMFuzzerInitialize
    (FuzzSupport.cpp) moves the process into a private network namespace with a
    temporary HOME, as every test binary does, and initialises JUCE there. */
namespace Fuzz
{
/** The input as the byte text a reader gets from a file or a socket. */
inline std::string Text (const uint8_t* data, size_t size)
{
    return std::string (reinterpret_cast<const char*> (data), size);
}

/** The one processor of the run, created by the first call and kept for every
    input: a processor per input would leave no time for fuzzing. Fuzzing thread. */
KlangwolkendeckeProcessor& Processor();

/** Runs what the last input left for the message loop (asynchronous slider
    notifications, due timer callbacks), as JUCE's host-driven event loop does,
    so their consequences belong to the input that caused them. Fuzzing thread. */
void RunPendingMessages();

/** Replaces the file with the input's bytes, creating its folder; a reader
    then finds them where it looks. Fuzzing thread. */
void WriteInputFile (const juce::File& file, const uint8_t* data, size_t size);

/** Ends the run with the message when a reader broke a promise it makes about
    what it leaves behind, so that the fuzzer keeps the input like a crash. */
void Require (bool condition, const char* promise);
} // namespace Fuzz
