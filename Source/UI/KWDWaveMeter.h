#pragma once

#include "Core/Flag.h"
#include "WaveRingBuffer.h"

#include "MeterRepaintTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The wave meter: a scrolling bar display of the history of both device
    levels, one pixel column per sample, newest on the right. Level 2 goes up
    from the centre line in blue-green, level 1 down in orange. The editor lays
    it out but keeps it hidden; it is fed all the same. Its rings keep only the
    history it can ever draw: maxDrawnSamples, one per pixel column.

    Threads: PushSamples and the ring reads may be called from any thread (the
    processor's tick pushes on the message thread); they touch only the rings,
    never the component. Everything else runs on the message thread, where, while
    the meter is on screen, a timer repaints it after new samples. */
class KWDWaveMeter : public juce::Component
{
public:
    /** The widest the meter draws: no editor is wider than this many pixels. */
    static constexpr int maxDrawnSamples = 8192;

    KWDWaveMeter();
    ~KWDWaveMeter() override;

    /** Pushes level 2 into ring 1 and level 1 into ring 2; the meter repaints on
        the message thread soon after. Any thread. */
    void PushSamples (float level1, float level2);

    /** The history of level 2 (ring 1) and of level 1 (ring 2). Any thread. */
    const WaveRingBuffer& GetRing1() const noexcept { return ring1; }
    const WaveRingBuffer& GetRing2() const noexcept { return ring2; }

    /** Repaints when samples were pushed since the last repaint; the timer calls
        it every 20 ms. Message thread. */
    void RepaintIfChanged();

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override { repaintTimer.Update(); }
    void parentHierarchyChanged() override { repaintTimer.Update(); }

    /** Whether the repaint clock runs (only while the meter is on screen). */
    bool IsRepaintClockRunning() const { return repaintTimer.IsRunning(); }

private:
    //==============================================================================

    WaveRingBuffer ring1 { maxDrawnSamples }, ring2 { maxDrawnSamples };
    Flag samplesPushed;

    MeterRepaintTimer repaintTimer { *this, [this] { RepaintIfChanged(); }, 20 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDWaveMeter)
};
