// Measures what new processors cost: resident memory of one and of ten, the
// time to create one, and the memory a wave meter reaches once its history is
// full, as markdown table rows. A processor talks to the network as soon as it
// exists, so the program moves itself into a private network namespace with a
// temporary HOME first.
#include "Plugin/PluginProcessor.h"
#include "Isolation.h"
#include "UI/KWDWaveMeter.h"
#include "UI/WaveRingBuffer.h"
#include "BenchMeasures.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace BenchMeasures;
struct Timed
{
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    double ms;
};

Timed CreateProcessor()
{
    const auto start = std::chrono::steady_clock::now();
    auto processor = std::make_unique<KlangwolkendeckeProcessor>();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return { std::move (processor), elapsed.count() };
}

} // namespace

int main()
{
    TestIsolation::IsolateProcess();
    {
        // This thread is the message thread; the processors' timers never run.
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::vector<std::unique_ptr<KlangwolkendeckeProcessor>> processors;

        const auto atStart = ResidentMiB();
        auto first = CreateProcessor();
        processors.push_back (std::move (first.processor));
        const auto afterOne = ResidentMiB();

        std::vector<double> times;
        for (int i = 0; i < 10; ++i)
        {
            auto next = CreateProcessor();
            times.push_back (next.ms);
            processors.push_back (std::move (next.processor));
        }
        const auto afterEleven = ResidentMiB();

        // A meter that has run long enough to fill both of its histories.
        auto& waveMeter = processors.front()->GetWaveMeter();
        for (int i = 0; i < WaveRingBuffer::length; ++i)
            waveMeter.PushSamples ((float) (i % 100), (float) (i % 70));
        const auto afterFullHistory = ResidentMiB();

        std::printf ("| processor | one new processor in this process (the first) | %+.1f MiB, created in %.1f ms |\n", afterOne - atStart, first.ms);
        std::printf ("| processor | ten more processors | %+.1f MiB, %.1f MiB each, created in %.1f ms each (median) |\n",
                     afterEleven - afterOne,
                     (afterEleven - afterOne) / 10.0,
                     Median (times));
        std::printf ("| processor | a wave meter with full history | %+.1f MiB |\n", afterFullHistory - afterEleven);

        processors.clear();
    }
    TestIsolation::RemoveProcessHome();
    return 0;
}
