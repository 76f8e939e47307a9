#include "KWDWaveMeter.h"

KWDWaveMeter::KWDWaveMeter()
{
    setSize (155, 90);
}

void KWDWaveMeter::paint (juce::Graphics&)
{
}
