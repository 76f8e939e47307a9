// What the built plug-ins cost a host, measured through the test host the way a DAW
// loads them:
//   audio      time per 512-sample stereo block through the VST3 and the VST2 against the
//              same host work with no plug-in;
//   instances  time to create and destroy an instance and resident memory of 1 and of 10,
//              for Klangwolkendecke and for an empty JUCE plug-in built with the same flags;
//   editor     the first editor of a host process in a real window (a virtual display),
//              the instance beside a simulated device: from the window's appearance to its
//              first picture and to its main page.
// Each instance figure comes from a fresh process ("instance FORMAT PATH"), so one plug-in's
// libraries and freed memory do not colour the other's. Prints markdown table rows.
// Runs in a private network namespace with a temporary HOME: an instance broadcasts.
#include "Isolation.h"
#include "TestHost.h"
#include "TestSupport.h"
#include "BenchMeasures.h"
#include "DeviceSimulator.h"
#include "ScreenGrab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using namespace BenchMeasures;
using Format = TestHost::Format;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

double MicrosecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

const char* NameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "VST2";
}

std::unique_ptr<juce::AudioPluginInstance> LoadOnMessageThread (TestHost& host, Format format, const juce::String& path)
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
    onMessageThread ([&] { instance = host.Load (format, path, sampleRate, blockSize, error); });
    if (instance == nullptr)
        std::fprintf (stderr, "cannot load %s: %s\n", path.toRawUTF8(), error.toRawUTF8());
    return instance;
}

void DestroyOnMessageThread (std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    onMessageThread ([&] { instance.reset(); });
}

//==============================================================================
/** The host's own work for one block: a generated stereo signal in, the output mixed
    into a bus, as a track of a DAW would do around its plug-in. */
struct HostTrack
{
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::AudioBuffer<float> bus { 2, blockSize };
    juce::MidiBuffer midi;
    double phase = 0.0;

    void Generate()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = (float) std::sin (phase);
            phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate, 2.0 * juce::MathConstants<double>::pi);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, -value);
        }
    }

    void Mix()
    {
        for (int channel = 0; channel < 2; ++channel)
            bus.addFrom (channel, 0, buffer, channel, 0, blockSize, 0.5f);
    }
};

/** Blocks with and without the plug-in, alternating so that drifts of the machine touch
    both alike; the audio thread is this one, as in a host. */
void MeasureAudio (TestHost& host, Format format, const juce::String& path)
{
    auto instance = LoadOnMessageThread (host, format, path);
    if (instance == nullptr)
    {
        std::printf ("| audio | %s block / no plug-in | not measured (does not load) |\n", NameOf (format));
        return;
    }

    constexpr int blocks = 20000, warmUp = 2000;
    HostTrack track;
    std::vector<double> with, without;
    for (int i = 0; i < blocks + warmUp; ++i)
    {
        auto start = Clock::now();
        track.Generate();
        track.Mix();
        const auto plain = MicrosecondsSince (start);

        start = Clock::now();
        track.Generate();
        instance->processBlock (track.buffer, track.midi);
        track.Mix();
        const auto through = MicrosecondsSince (start);

        if (i >= warmUp)
        {
            without.push_back (plain);
            with.push_back (through);
        }
    }
    DestroyOnMessageThread (instance);

    const auto median = [] (const std::vector<double>& v) { return Percentile (v, 0.5); };
    const auto p99 = [] (const std::vector<double>& v) { return Percentile (v, 0.99); };
    std::printf ("| audio | %s block / no plug-in (512 stereo, %d blocks) | median %.3f (%.2f / %.2f µs), p99 %.3f (%.2f / %.2f µs) |\n",
                 NameOf (format),
                 blocks,
                 median (with) / median (without),
                 median (with),
                 median (without),
                 p99 (with) / p99 (without),
                 p99 (with),
                 p99 (without));
}

//==============================================================================
struct InstanceCost
{
    double createDestroyMs = 0.0, residentOneMiB = 0.0, residentTenMiB = 0.0;
};

/** In a fresh process: resident memory of 1 and of 10 live instances over the process
    before the first, then the median time of 20 creations and destructions. */
bool MeasureInstanceCost (Format format, const juce::String& path)
{
    TestHost host;
    const auto before = ResidentMiB();
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int i = 0; i < 10; ++i)
    {
        instances.push_back (LoadOnMessageThread (host, format, path));
        if (instances.back() == nullptr)
            return false;
        if (i == 0)
            std::printf ("%f ", ResidentMiB() - before);
    }
    std::printf ("%f ", ResidentMiB() - before);
    for (auto& instance : instances)
        DestroyOnMessageThread (instance);

    std::vector<double> times;
    for (int i = 0; i < 20; ++i)
    {
        const auto start = Clock::now();
        auto instance = LoadOnMessageThread (host, format, path);
        if (instance == nullptr)
            return false;
        DestroyOnMessageThread (instance);
        times.push_back (MicrosecondsSince (start) / 1000.0);
    }
    std::printf ("%f\n", Percentile (times, 0.5));
    return true;
}

std::optional<InstanceCost> InstanceCostInChild (const char* format, const juce::String& path)
{
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    if (! child.start (juce::StringArray { self, "instance", format, path }, juce::ChildProcess::wantStdOut))
        return std::nullopt;
    const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
    if (child.getExitCode() != 0 || output.size() != 3)
        return std::nullopt;
    return InstanceCost { output[2].getDoubleValue(), output[0].getDoubleValue(), output[1].getDoubleValue() };
}

void PrintInstanceRows (const char* format, const juce::String& path, const juce::String& emptyPath)
{
    const auto ours = InstanceCostInChild (format, path);
    const auto empty = InstanceCostInChild (format, emptyPath);
    if (! ours || ! empty)
    {
        std::printf ("| instance | %s | not measured (an instance process failed) |\n", format);
        return;
    }
    const auto row = [format] (const char* figure, double value, double baseline, const char* unit) {
        std::printf ("| instance | %s %s / empty plug-in | %.2f (%.1f / %.1f %s) |\n", format, figure, value / baseline, value, baseline, unit);
    };
    row ("create + destroy (median of 20)", ours->createDestroyMs, empty->createDestroyMs, "ms");
    row ("resident memory, 1 instance", ours->residentOneMiB, empty->residentOneMiB, "MiB");
    row ("resident memory, 10 instances", ours->residentTenMiB, empty->residentTenMiB, "MiB");
}

//==============================================================================
/** The picture of a window on screen, and its size. */
struct Screen
{
    std::vector<std::uint32_t> pixels;
    int width = 0;

    bool SameIn (const Screen& other, juce::Rectangle<int> area) const
    {
        if (pixels.empty() || pixels.size() != other.pixels.size())
            return false;
        const auto height = (int) pixels.size() / width;
        area = area.getIntersection ({ width, height });
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels[(size_t) (y * width + x)] != other.pixels[(size_t) (y * width + x)])
                    return false;
        return true;
    }
};

/** In a fresh process: the plug-in beside a simulated device at its saved address, its
    first editor opened in a desktop window; the editor's picture taken every few
    milliseconds from the window's appearance, as the display server shows it. Prints the
    milliseconds to the first picture that shows the front plate and to the first that
    shows the main page: the knobs, the meter and the lamp as they stand once everything
    has settled. */
bool MeasureFirstEditor (Format format, const juce::String& path)
{
    DeviceSim::DeviceConfig config;
    DeviceSim::DeviceSimulator device (config);
    if (! device.Start())
        return false;
    const auto saved = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke/1/IP.txt");
    if (! saved.getParentDirectory().createDirectory() || ! saved.replaceWithText (config.address))
        return false;

    TestHost host;
    auto instance = LoadOnMessageThread (host, format, path);
    if (instance == nullptr)
        return false;
    // The search tries the saved address first; the device's reports then flow.
    std::this_thread::sleep_for (std::chrono::seconds (3));

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Clock::time_point shown;
    unsigned long window = 0;
    int width = 0, height = 0;
    onMessageThread ([&] {
        editor.reset (instance->createEditorIfNeeded());
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        shown = Clock::now();
        window = (unsigned long) editor->getPeer()->getNativeHandle();
    });
    if (editor == nullptr)
        return false;
    const auto grab = [&] {
        onMessageThread ([&] {
            width = editor->getWidth();
            height = editor->getHeight();
        });
        return Screen { ScreenGrab::Window (window, width, height), width };
    };

    struct Frame
    {
        double ms;
        Screen picture;
    };
    std::vector<Frame> frames;
    while (MsSince (shown) < 3000.0)
    {
        const auto ms = MsSince (shown);
        frames.push_back ({ ms, grab() });
        std::this_thread::sleep_for (std::chrono::milliseconds (4));
    }
    const auto settled = grab();
    const auto s = 0.1f; // the default GUI size
    const auto scaled = [s] (int x, int y, int w, int h) {
        const auto n = [s] (int v) { return (int) ((float) v + (float) v * s); };
        return juce::Rectangle<int> (n (x), n (y), n (w), n (h));
    };
    // Knob 0, the meter behind its frame and the lamp: only the main page shows them. A
    // corner that nothing covers shows the front plate alone.
    const juce::Rectangle<int> mainPageAreas[] = { scaled (163, 10, 60, 60), scaled (483, 28, 155, 90), scaled (48, 20, 60, 60) };
    const auto plateOnly = scaled (5, 100, 30, 30);
    std::optional<double> first, mainPage;
    for (const auto& frame : frames)
    {
        if (! first && frame.picture.SameIn (settled, plateOnly))
            first = frame.ms;
        if (! mainPage && std::all_of (std::begin (mainPageAreas), std::end (mainPageAreas), [&] (auto area) { return frame.picture.SameIn (settled, area); }))
            mainPage = frame.ms;
    }
    onMessageThread ([&] {
        instance->editorBeingDeleted (editor.get());
        editor.reset();
        instance.reset();
    });
    std::printf ("%f %f\n", first.value_or (-1.0), mainPage.value_or (-1.0));
    return true;
}

void PrintFirstEditorRow (const char* format, const juce::String& path)
{
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    std::optional<std::pair<double, double>> times;
    if (child.start (juce::StringArray { self, "editor", format, path }, juce::ChildProcess::wantStdOut))
    {
        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
        if (child.getExitCode() == 0 && output.size() == 2 && output[1].getDoubleValue() >= 0.0)
            times = std::pair { output[0].getDoubleValue(), output[1].getDoubleValue() };
    }
    if (! times)
    {
        std::printf ("| editor | %s first editor of a host process | not measured (no main page) |\n", format);
        return;
    }
    std::printf ("| editor | %s first editor of a host process, window on a display server, device connected (screen read every 4 ms) | from the window's appearance: front plate after %.0f ms, main page after %.0f ms |\n",
                 format,
                 times->first,
                 times->second);
}

int Run (const juce::StringArray& args)
{
    const auto formatOf = [] (const juce::String& name) { return name == "vst2" ? Format::vst2 : Format::vst3; };
    if (args[0] == "instance")
        return MeasureInstanceCost (formatOf (args[1]), args[2]) ? 0 : 1;
    if (args[0] == "editor")
        return MeasureFirstEditor (formatOf (args[1]), args[2]) ? 0 : 1;

    TestHost host;
    MeasureAudio (host, Format::vst3, KWD_VST3_BUNDLE);
    MeasureAudio (host, Format::vst2, KWD_VST2_LIBRARY);
    PrintInstanceRows ("vst3", KWD_VST3_BUNDLE, KWD_EMPTY_VST3_BUNDLE);
    PrintInstanceRows ("vst2", KWD_VST2_LIBRARY, KWD_EMPTY_VST2_LIBRARY);
    PrintFirstEditorRow ("vst3", KWD_VST3_BUNDLE);
    PrintFirstEditorRow ("vst2", KWD_VST2_LIBRARY);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    TestIsolation::IsolateProcess();
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::thread runner ([&] {
            result = Run (args);
            std::fflush (stdout);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        runner.join();
    }
    TestIsolation::RemoveProcessHome();
    return result;
}
