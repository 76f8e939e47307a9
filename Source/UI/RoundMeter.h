#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

class GlobalData;

/** The round level meter of the main page, fed from the device report.
    Message thread, except SetLevels and GetLevels (any thread). */
class RoundMeter : public juce::Component
{
public:
    struct Levels
    {
        float first = 0.0f;
        float second = 0.0f;
    };

    explicit RoundMeter (GlobalData* globalDataToUse);

    /** Takes the next pair of levels. Any thread. */
    void SetLevels (float first, float second);

    /** The levels the meter shows. Any thread. */
    Levels GetLevels() const;

    void paint (juce::Graphics& g) override;

private:
    GlobalData* globalData;
    juce::Image face, greyFace;

    mutable std::mutex levelLock;
    Levels levels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundMeter)
};
