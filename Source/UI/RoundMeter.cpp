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
