#include "RoundMeter.h"

#include "Core/GlobalData.h"

#include <BinaryData.h>

RoundMeter::RoundMeter (GlobalData* globalDataToUse)
    : globalData (globalDataToUse)
{
    juce::MemoryInputStream stream (BinaryData::Meter1_png, (size_t) BinaryData::Meter1_pngSize, false);
    face = juce::ImageFileFormat::loadFrom (stream);
    greyFace = face.createCopy();
    greyFace.desaturate();
}

void RoundMeter::paint (juce::Graphics& g)
{
    const auto& image = globalData->deactivate ? greyFace : face;
    g.drawImage (image, getLocalBounds().toFloat());
}

void RoundMeter::SetLevels (float first, float second)
{
    const std::lock_guard<std::mutex> lock (levelLock);
    levels = { first, second };
}

RoundMeter::Levels RoundMeter::GetLevels() const
{
    const std::lock_guard<std::mutex> lock (levelLock);
    return levels;
}
