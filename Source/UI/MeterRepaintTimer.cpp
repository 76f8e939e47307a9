/*
 * Starts a periodic tick on Update only while the meter is visible inside a parent; the tick
 * itself stops the clock once that fails.
 */
#include "MeterRepaintTimer.h"

MeterRepaintTimer::MeterRepaintTimer (juce::Component& meterToWatch, std::function<void()> onTickToCall, int periodMsToUse)
    : meter (meterToWatch),
      onTick (std::move (onTickToCall)),
      periodMs (periodMsToUse)
{
}

MeterRepaintTimer::~MeterRepaintTimer()
{
    stopTimer();
}

void MeterRepaintTimer::Update()
{
    if (IsShown() && ! isTimerRunning())
        startTimer (periodMs);
}

bool MeterRepaintTimer::IsShown() const
{
    return meter.isVisible() && meter.getParentComponent() != nullptr;
}

void MeterRepaintTimer::timerCallback()
{
    // Update never stops the clock, so stopping happens here.
    if (! IsShown())
    {
        stopTimer();
        return;
    }
    onTick();
}
