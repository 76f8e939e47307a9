#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

/** The wave meter: a history of the device's levels. Fed and repainted, but
    hidden on every page. Message thread, except PushSamples (any thread). */
class KWDWaveMeter : public juce::Component
{
public:
    KWDWaveMeter();

    /** Takes the levels of the next report. Any thread. */
    void PushSamples (float level1, float level2);

    void paint (juce::Graphics& g) override;

private:
    std::mutex sampleLock;
    float lastLevel1 = 0.0f, lastLevel2 = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDWaveMeter)
};
