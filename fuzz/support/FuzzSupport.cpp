#include "FuzzSupport.h"

#include "Isolation.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace juce
{
// Dispatches one pending message of the Linux run loop; false when there is none.
// JUCE's own host-driven event loop (juce_LinuxMessageThread.h) declares it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
std::unique_ptr<KlangwolkendeckeProcessor> processor;

void ShutDown()
{
    processor.reset();
    Fuzz::RunPendingMessages();
    juceInitialiser.reset();
    TestIsolation::RemoveProcessHome();
}
} // namespace

// Runs once, on the fuzzing thread, before any other thread of the process exists.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    TestIsolation::IsolateProcess();
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    // Static objects are destroyed in the reverse order of their making, exit
    // handlers included. A processor made and dropped here, with the knobs that
    // the first reader of a knob makes, makes every static object that JUCE
    // keeps for one (the timer thread, the desktop, the list of objects deleted
    // at shut-down, the leak counters), so the handler registered after it runs
    // before they are gone.
    {
        KlangwolkendeckeProcessor first;
        first.GetKnob (0);
    }
    Fuzz::RunPendingMessages();
    std::atexit (ShutDown);
    return 0;
}

namespace Fuzz
{
KlangwolkendeckeProcessor& Processor()
{
    if (processor == nullptr)
    {
        processor = std::make_unique<KlangwolkendeckeProcessor>();
        RunPendingMessages();
    }
    return *processor;
}

void RunPendingMessages()
{
    // Bounded: a timer whose callbacks take longer than its period would keep
    // the queue from ever running dry.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void WriteInputFile (const juce::File& file, const uint8_t* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (data, size))
        Require (false, "the input file can be written");
}

void Require (bool condition, const char* promise)
{
    if (condition)
        return;

    std::fprintf (stderr, "BROKEN PROMISE: %s\n", promise);
    std::fflush (stderr);
    std::abort();
}
} // namespace Fuzz
