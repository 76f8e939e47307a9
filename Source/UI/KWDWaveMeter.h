#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The wave meter: a history of the device's levels. Fed and repainted, but
    hidden on every page. Message thread. */
class KWDWaveMeter : public juce::Component
{
public:
    KWDWaveMeter();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWDWaveMeter)
};
