// Measures the preset page on large trees: opening the page on 1,000 presets in
// 50 folders (and opening each of those folders), and scrolling and painting a
// column of 5,000 entries, as markdown table rows. Runs with a temporary HOME
// (the page makes its preset root under the documents folder).
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Isolation.h"
#include "UI/PresetMain.h"
#include "BenchMeasures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using namespace BenchMeasures;
double MsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

juce::File PresetRoot (const juce::File& documents)
{
    return PresetStore::MakePresetRoot (documents, "Klangwolkendecke");
}

void WritePresets (const juce::File& folder, int count)
{
    folder.createDirectory();
    for (int i = 1; i <= count; ++i)
        folder.getChildFile ("Preset " + juce::String (i) + ".fxb").replaceWithText ("<Root/>");
}
} // namespace

int main()
{
    TestIsolation::IsolateProcess();
    juce::ScopedJuceInitialiser_GUI juceInit; // this thread is the message thread; timers never run

    auto profile = std::make_shared<KlangwolkendeckeProfile>();
    GlobalData globalData (profile);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // 1,000 presets in 50 folders of 20.
    {
        const auto documents = home.getChildFile ("tree1000");
        const auto root = PresetRoot (documents);
        for (int f = 1; f <= 50; ++f)
            WritePresets (root.getChildFile ("Bank " + juce::String (f)), 20);

        // Opening: the page is made, laid out and painted once, as the editor shows it.
        std::vector<double> opens;
        std::unique_ptr<PresetMain> page;
        juce::Image screen (juce::Image::ARGB, 880, 240, true);
        for (int run = 0; run < 20; ++run)
            opens.push_back (MsOf ([&] {
                page.reset();
                page = std::make_unique<PresetMain> (*profile, globalData, documents);
                page->setBounds (0, 0, 880, 240);
                juce::Graphics g (screen);
                page->paintEntireComponent (g, false);
            }));

        std::vector<double> folders;
        for (const auto& entry : page->GetColumn (0)->GetEntries())
            folders.push_back (MsOf ([&] {
                page->GetStore().SelectFolder (entry.path, 0);
                page->Tick();
            }));

        // The first page of the process decodes the pictures; later ones take them from the cache.
        const auto first = opens.front();
        opens.erase (opens.begin());
        std::printf ("| presets | open and paint the page on 1,000 presets in 50 folders, first in the process (pictures decoded) | %.1f ms |\n", first);
        std::printf ("| presets | open and paint the page on 1,000 presets in 50 folders, later (19 runs) | median %.2f ms, worst %.2f ms |\n",
                     Percentile (opens, 0.5),
                     Percentile (opens, 1.0));
        std::printf ("| presets | open one of those folders of 20 presets in the next column (50 folders) | median %.2f ms, worst %.2f ms |\n",
                     Percentile (folders, 0.5),
                     Percentile (folders, 1.0));
    }

    // A folder of 5,000 presets, scrolled through row by row and painted at each step.
    {
        const auto documents = home.getChildFile ("tree5000");
        const auto root = PresetRoot (documents);
        WritePresets (root, 5000);

        std::unique_ptr<PresetMain> page;
        const auto openMs = MsOf ([&] {
            page = std::make_unique<PresetMain> (*profile, globalData, documents);
            page->setBounds (0, 0, 880, 240);
        });

        auto* column = page->GetColumn (0);
        auto& table = column->GetTable();
        juce::Image canvas (juce::Image::ARGB, column->getWidth(), column->getHeight(), true);

        std::vector<double> steps;
        const auto rows = table.getNumRows();
        for (int row = 0; row < rows; row += 3)
            steps.push_back (MsOf ([&] {
                table.scrollToEnsureRowIsOnscreen (row);
                juce::Graphics g (canvas);
                column->paintEntireComponent (g, false);
            }));

        std::printf ("| presets | open the page on a folder of 5,000 presets | %.1f ms |\n", openMs);
        std::printf ("| presets | scroll 3 rows and paint the column, 5,000 entries (%d steps) | median %.3f ms, p99 %.3f ms, worst %.3f ms |\n",
                     (int) steps.size(),
                     Percentile (steps, 0.5),
                     Percentile (steps, 0.99),
                     Percentile (steps, 1.0));
    }
    return 0;
}
