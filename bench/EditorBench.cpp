// What the editor costs, as markdown table rows:
//   - opening the first and the second editor of the process in a real window, each
//     instance connected to a simulated device: time until the window is built, and, from
//     the window's appearance, the first frame (and what it showed) and the first frame of
//     the main page with its pictures; resident memory;
//   - one frame's paint of the main page at GUI size 0.1 and 5;
//   - CPU time per second of an open editor on the main page while the device reports, and
//     of an empty JUCE window of its size.
// The devices run in child processes (kwd-devicesim), so that only the plug-in is counted.
// Runs in a private network namespace with a temporary HOME, on a virtual display.
#include "BenchDevice.h"
#include "BenchMain.h"
#include "BenchMeasures.h"
#include "Isolation.h"
#include "Plugin/PluginProcessor.h"
#include "TestSupport.h"
#include "UI/PluginEditor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using namespace BenchMeasures;
using namespace BenchDevice;
constexpr int waitMs = 60000;

/** Lies over the whole editor and paints nothing: notes when the editor was first painted
    (and whether that frame showed the front plate), and its first frame of the main page
    with the pictures. Message thread. */
class PaintProbe : public juce::Component
{
public:
    explicit PaintProbe (KlangwolkendeckeEditor& editorToWatch)
        : editor (editorToWatch)
    {
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics&) override
    {
        const auto now = Clock::now();
        if (! firstFrame)
        {
            firstFrame = now;
            firstFrameShowedPlate = editor.GetFrontPlate().isVisible() && editor.GetFrontPlate().GetImage().isValid();
        }
        if (! mainPage && ! editor.IsLoading() && editor.GetDisplayState() == KlangwolkendeckeEditor::mainPage)
            mainPage = now;
    }

    KlangwolkendeckeEditor& editor;
    std::optional<Clock::time_point> firstFrame, mainPage;
    bool firstFrameShowedPlate = false;
};

/** A processor connected to a simulated device, with its editor in a desktop window, as a
    host shows it. */
struct Instance
{
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    std::unique_ptr<KlangwolkendeckeEditor> editor;
    std::unique_ptr<PaintProbe> probe;
    Clock::time_point shown;

    void Open()
    {
        onMessageThread ([this] {
            editor.reset (dynamic_cast<KlangwolkendeckeEditor*> (processor->createEditorIfNeeded()));
            probe = std::make_unique<PaintProbe> (*editor);
            probe->setBounds (editor->getLocalBounds());
            editor->addAndMakeVisible (*probe);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            shown = Clock::now();
        });
    }

    bool WaitForMainPage()
    {
        return waitUntil ([&] { return onMessageThreadResult ([&] { return probe->mainPage.has_value(); }); }, waitMs);
    }

    void Close()
    {
        onMessageThread ([this] {
            editor->removeChildComponent (probe.get());
            probe.reset();
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        });
    }
};

double MsBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

double MiB (const juce::Image& image)
{
    if (! image.isValid())
        return 0.0;
    const juce::Image::BitmapData data (const_cast<juce::Image&> (image), juce::Image::BitmapData::readOnly);
    return (double) data.lineStride * image.getHeight() / (1024.0 * 1024.0);
}

/** The pixels of the pictures the process keeps for its editors at the default size. */
void ReportPictureMemory (KlangwolkendeckeProcessor& processor)
{
    auto& images = *processor.ShareEditorImages();
    const auto size = processor.GetGlobalData().guiSize.load();
    double total = 0.0;
    for (const auto& image : { images.LogoStrip (size), images.FrontPlate (size), images.FrontPlateGrey (size), images.KnobStrip (size), images.Frame(), images.SadFace(), images.MeterFace(), images.MeterFaceGrey() })
        total += MiB (image);
    for (const auto& pictures : { images.Lamp(), images.PowerSwitch() })
        for (const auto& image : { pictures.a, pictures.b, pictures.greyA, pictures.greyB })
            total += MiB (image);
    std::printf ("| editor | pictures the process keeps for its editors at GUI size %.1f (pixels) | %.1f MiB |\n", (double) size, total);
}

/** CPU milliseconds per second of this process over 2 s while an empty JUCE window of that
    size is on the desktop: the toolkit's own cost of a window (on Linux its vertical-blank
    timer, 100 Hz on a display that names no refresh rate). */
double CpuMsPerSecondWithEmptyWindow (juce::Rectangle<int> size)
{
    std::unique_ptr<juce::Component> window;
    onMessageThread ([&] {
        window = std::make_unique<juce::Component>();
        window->setBounds (size);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // as for the editor
    const auto cpu = CpuMsPerSecondOver (2.0);
    onMessageThread ([&] { window.reset(); });
    return cpu;
}

void MeasureOpening (Instance& instance, const char* which)
{
    const auto before = ResidentMiB();
    const auto start = Clock::now();
    instance.Open();
    const auto builtMs = MsSince (start);
    if (! instance.WaitForMainPage())
    {
        if (std::string (which) == "first")
            ReportPictureMemory (*instance.processor);
        std::printf ("| editor | opening the %s editor of the process | not measured (the main page never showed) |\n", which);
        return;
    }
    // Pictures the other editors will share settle in the store before the memory is read.
    waitUntil ([&] { return onMessageThreadResult ([&] { return ! instance.editor->GetLogoKnob().GetFilmstrip().isNull(); }); }, waitMs);
    const auto [firstMs, mainMs, plate] = onMessageThreadResult ([&] {
        return std::tuple { MsBetween (instance.shown, *instance.probe->firstFrame), MsBetween (instance.shown, *instance.probe->mainPage), instance.probe->firstFrameShowedPlate };
    });
    if (std::string (which) == "first")
        ReportPictureMemory (*instance.processor);
    std::printf ("| editor | opening the %s editor of the process (window on a display server, device connected) | built in %.1f ms; from the window's appearance: first frame after %.1f ms (%s), main page with its pictures after %.1f ms; %+.1f MiB |\n",
                 which,
                 builtMs,
                 firstMs,
                 plate ? "the front plate" : "no front plate",
                 mainMs,
                 ResidentMiB() - before);
}

void MeasurePaint (Instance& instance, float size)
{
    std::vector<double> times;
    onMessageThread ([&] {
        auto& editor = *instance.editor;
        instance.processor->GetGlobalData().guiSize = size;
        editor.resized();
    });
    // The pictures for the new size are made on the loader; the frames after that count.
    waitUntil ([&] {
        return onMessageThreadResult ([&] {
            return instance.editor->GetFrontPlate().GetImage().getWidth() == std::min (instance.editor->getWidth(), 2853);
        });
    },
               waitMs);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    onMessageThread ([&] {
        auto& editor = *instance.editor;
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
    // In child processes: the CPU time of this process is then the plug-in's alone.
    auto firstDevice = StartDeviceProcess (0);
    auto secondDevice = StartDeviceProcess (1);
    if (firstDevice == nullptr || secondDevice == nullptr)
    {
        std::printf ("| editor | every row | not measured (a simulated device did not start) |\n");
        return;
    }
    std::this_thread::sleep_for (std::chrono::seconds (1)); // until they listen

    Instance first, second;
    onMessageThread ([&] {
        first.processor = std::make_unique<KlangwolkendeckeProcessor>();
        second.processor = std::make_unique<KlangwolkendeckeProcessor>();
    });
    // Both instances' own searches end before anything is measured.
    waitUntil ([&] { return first.processor->GetGlobalData().deviceSearchRunning == 0 && second.processor->GetGlobalData().deviceSearchRunning == 0; }, waitMs);
    if (! Connect (*first.processor, Address (0)) || ! Connect (*second.processor, Address (1)))
    {
        std::printf ("| editor | every row | not measured (no report arrived) |\n");
        return;
    }

    MeasureOpening (first, "first");
    MeasureOpening (second, "second");
    second.Close();

    MeasurePaint (first, 0.1f);
    MeasurePaint (first, 5.0f);
    onMessageThread ([&] {
        first.processor->GetGlobalData().guiSize = 0.1f;
        first.editor->resized();
    });
    // The pictures made again for the default size are not part of the idle cost.
    const auto workers = onMessageThreadResult ([&] { return first.editor->ShareWorkers().lock(); });
    waitUntil ([&] { return ! workers->IsLoaderRunning(); }, waitMs);

    // The main page stays and is painted as the timer and the meters ask, while the device
    // reports. Closed, open and an empty JUCE window of the editor's size (what every JUCE
    // window costs, the editor's content aside) take turns, nine 2 s windows each, so that
    // what the rest of the machine does touches all alike; medians, the second instance gone.
    onMessageThread ([&] { second.processor.reset(); });
    const auto size = onMessageThreadResult ([&] { return first.editor->getBounds(); });
    first.Close();
    std::vector<double> closedWindows, openWindows, emptyWindows;
    constexpr int rounds = 9; // the figure is small beside what the machine's load moves
    for (int round = 0; round < rounds; ++round)
    {
        closedWindows.push_back (CpuMsPerSecondOver (2.0));
        emptyWindows.push_back (CpuMsPerSecondWithEmptyWindow (size));
        first.Open();
        first.WaitForMainPage();
        std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the opening is not counted
        openWindows.push_back (CpuMsPerSecondOver (2.0));
        if (round < rounds - 1)
            first.Close();
    }
    // Differences within each round, then their median: a load that comes and goes over the
    // run moves the three windows of a round alike.
    const auto medianDifference = [] (const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> differences;
        for (size_t i = 0; i < a.size(); ++i)
            differences.push_back (a[i] - b[i]);
        return Median (differences);
    };
    const auto period = onMessageThreadResult ([&] { return first.editor->GetTimerPeriodMs(); });
    std::printf ("| editor | CPU time of an open editor on the main page, nothing on it changing, device reporting, timer every %d ms (this process; the display server's share not counted) | %.1f ms per second over the closed editor (%.1f open, %.1f closed); of it an empty JUCE window of the same size %.1f, the editor's own share %.1f (medians over nine rounds of three 2 s windows taking turns; the shares are medians of each round's differences) |\n",
                 period,
                 medianDifference (openWindows, closedWindows),
                 Median (openWindows),
                 Median (closedWindows),
                 medianDifference (emptyWindows, closedWindows),
                 medianDifference (openWindows, emptyWindows));
    first.Close();

    onMessageThread ([&] { first.processor.reset(); });
}
} // namespace

int main()
{
    return RunWithMessageLoop (Run);
}
