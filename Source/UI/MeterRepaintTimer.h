#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The repaint clock of a meter: runs only while an editor shows the meter (it
    is visible inside a parent), so a processor without an open editor, or with
    the meter hidden, costs no timer. The meter calls Update whenever that may have
    changed (its paint, a change of its visibility or of its parents); the clock
    stops itself once the meter is no longer shown. Message thread. */
class MeterRepaintTimer : private juce::Timer
{
public:
    MeterRepaintTimer (juce::Component& meterToWatch, std::function<void()> onTickToCall, int periodMsToUse);
    ~MeterRepaintTimer() override;

    /** Starts the clock when the meter is shown and it is not running yet. */
    void Update();

    bool IsRunning() const { return isTimerRunning(); }

private:
    bool IsShown() const;
    void timerCallback() override;

    juce::Component& meter;
    std::function<void()> onTick;
    const int periodMs;

    JUCE_DECLARE_NON_COPYABLE (MeterRepaintTimer)
};
