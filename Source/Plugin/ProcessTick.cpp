#include "ProcessTick.h"

#include "PluginProcessor.h"

#include <algorithm>

ProcessTick::~ProcessTick()
{
    stopTimer();
}

void ProcessTick::Join (KlangwolkendeckeProcessor& processor)
{
    processors.push_back (&processor);
    if (! isTimerRunning())
        startTimer (periodMs);
}

void ProcessTick::Leave (KlangwolkendeckeProcessor& processor)
{
    // During the ticks the entry is only emptied, so the loop over the list stays valid.
    for (auto& entry : processors)
        if (entry == &processor)
            entry = nullptr;

    if (ticking)
        membersLeft = true;
    else
        processors.erase (std::remove (processors.begin(), processors.end(), nullptr), processors.end());

    if (processors.empty())
        stopTimer();
}

void ProcessTick::timerCallback()
{
    // A tick may close another instance (a host reacting to it) or open one: by index,
    // over the instances there were when the period began.
    ticking = true;
    const auto count = processors.size();
    for (size_t i = 0; i < count && i < processors.size(); ++i)
        if (auto* processor = processors[i])
            processor->Tick();
    ticking = false;

    if (std::exchange (membersLeft, false))
        processors.erase (std::remove (processors.begin(), processors.end(), nullptr), processors.end());
    if (processors.empty())
        stopTimer();
}
