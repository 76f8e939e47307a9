// What the editor costs, as markdown table rows:
//   - opening the first and the second editor of the process (time until the window is
//     built, time until its pictures are shown, resident memory);
//   - one frame's paint of the main page at GUI size 0.1 and 5;
//   - CPU time per second of an open editor on the main page at the starting frame period.
// Runs in a private network namespace with a temporary HOME, on a virtual display.
#include "Plugin/PluginProcessor.h"
#include "Isolation.h"
#include "TestSupport.h"
#include "UI/PluginEditor.h"
#include "BenchMain.h"
#include "BenchMeasures.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using namespace BenchMeasures;
constexpr int waitMs = 60000;

/** A processor with its editor in a desktop window, as a host shows it. */
struct Instance
{
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<KlangwolkendeckeEditor> editor;

    void Open()
    {
        onMessageThread ([this] {
            editor.reset (dynamic_cast<KlangwolkendeckeEditor*> (processor->createEditorIfNeeded()));
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        });
    }

    void Close()
    {
        onMessageThread ([this] {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        });
    }
};

void MeasureOpening (Instance& instance, const char* which)
{
    const auto before = ResidentMiB();
    const auto start = Clock::now();
    instance.Open();
    const auto builtMs = MsSince (start);
    waitUntil ([&] { return onMessageThreadResult ([&] { return ! instance.editor->IsLoading(); }); }, waitMs);
    const auto loadedMs = MsSince (start);
    std::printf ("| editor | opening the %s editor of the process | built in %.1f ms, pictures shown after %.1f ms, %+.1f MiB |\n",
                 which,
                 builtMs,
                 loadedMs,
                 ResidentMiB() - before);
}

void MeasurePaint (Instance& instance, float size)
{
    std::vector<double> times;
    onMessageThread ([&] {
        auto& editor = *instance.editor;
        instance.processor->GetGlobalData().guiSize = size;
        editor.resized();
        editor.SetDisplayState (KlangwolkendeckeEditor::mainPage);
        editor.ApplyPage();
        juce::Image frame (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        for (int i = 0; i < 21; ++i)
        {
            juce::Graphics g (frame);
            const auto start = Clock::now();
            editor.paintEntireComponent (g, false);
            times.push_back (MsSince (start));
        }
    });
    std::printf ("| editor | one frame's paint of the main page at GUI size %.1f (%d x %d, median of 21) | %.2f ms |\n",
                 (double) size,
                 onMessageThreadResult ([&] { return instance.editor->getWidth(); }),
                 onMessageThreadResult ([&] { return instance.editor->getHeight(); }),
                 Median (times));
}

void Run()
{
    Instance first, second;
    onMessageThread ([&] {
        first.processor = std::make_unique<KlangwolkendeckeProcessor>();
        second.processor = std::make_unique<KlangwolkendeckeProcessor>();
    });
    // Both instances' own searches end before anything is measured.
    waitUntil ([&] { return first.processor->GetGlobalData().deviceSearchRunning == 0 && second.processor->GetGlobalData().deviceSearchRunning == 0; }, waitMs);

    MeasureOpening (first, "first");
    MeasureOpening (second, "second");
    second.Close();

    MeasurePaint (first, 0.1f);
    MeasurePaint (first, 5.0f);
    onMessageThread ([&] {
        first.processor->GetGlobalData().guiSize = 0.1f;
        first.editor->resized();
    });

    // The main page stays (no device connects, so nothing moves it) and is painted as
    // the timer asks. Medians of three windows, the second instance gone.
    onMessageThread ([&] { second.processor.reset(); });
    first.Close();
    const auto cpuOver = [] { return Median ({ CpuMsPerSecondOver (2.0), CpuMsPerSecondOver (2.0), CpuMsPerSecondOver (2.0) }); };
    const auto closed = cpuOver();
    first.Open();
    waitUntil ([&] { return onMessageThreadResult ([&] { return ! first.editor->IsLoading(); }); }, waitMs);
    onMessageThread ([&] { first.editor->SetDisplayState (KlangwolkendeckeEditor::mainPage); });
    const auto open = cpuOver();
    const auto period = onMessageThreadResult ([&] { return first.editor->GetTimerPeriodMs(); });
    std::printf ("| editor | CPU time of an open editor on the main page, timer every %d ms (this process; the display server's share not counted) | %.1f ms per second (%.1f open, %.1f closed, medians of three 2 s windows) |\n",
                 period,
                 open - closed,
                 open,
                 closed);
    first.Close();

    onMessageThread ([&] { first.processor.reset(); });
}
} // namespace

int main()
{
    return RunWithMessageLoop (Run);
}
