#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalData;

/** The round level meter of the main page, fed from the device report.
    Message thread. */
class RoundMeter : public juce::Component
{
public:
    explicit RoundMeter (GlobalData* globalDataToUse);

    void paint (juce::Graphics& g) override;

private:
    GlobalData* globalData;
    juce::Image face, greyFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundMeter)
};
