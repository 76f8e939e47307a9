#include "KWDWaveMeter.h"

KWDWaveMeter::KWDWaveMeter()
{
    setSize (155, 90);
}

void KWDWaveMeter::paint (juce::Graphics&)
{
}

void KWDWaveMeter::PushSamples (float level1, float level2)
{
    const std::lock_guard<std::mutex> lock (sampleLock);
    lastLevel1 = level1;
    lastLevel2 = level2;
}
