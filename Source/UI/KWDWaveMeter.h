#pragma once

#include "Core/Flag.h"
#include "WaveRingBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The wave meter: a scrolling bar display of the history of both device
    levels, one pixel column per sample, newest on the right. Level 2 goes up
    from the centre line in blue-green, level 1 down in orange. The editor lays
    it out but keeps it hidden; it is fed and repainted all the same.

    Threads: PushSamples and the ring reads may be called from any thread (the
    report parser pushes on the meter-poll worker); they touch only the rings,
    never the component. Everything else runs on the message thread, where a
    timer repaints the meter after new samples. */
class KWDWaveMeter : public juce::Component,
                     private juce::Timer
{
public:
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

private:
    //==============================================================================
    void timerCallback() override { RepaintIfChanged(); }

    WaveRingBuffer ring1, ring2;
    Flag samplesPushed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDWaveMeter)
};
