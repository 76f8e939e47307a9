#include "EditorImages.h"

#include <BinaryData.h>

namespace
{
juce::Image Decode (const char* data, int size)
{
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::ImageFileFormat::loadFrom (stream);
}
} // namespace

std::shared_ptr<EditorImages> EditorImages::Get()
{
    static std::mutex lock;
    static std::weak_ptr<EditorImages> current;

    const std::lock_guard<std::mutex> guard (lock);
    auto store = current.lock();
    if (store == nullptr)
    {
        store = std::make_shared<EditorImages>();
        current = store;
    }
    return store;
}

juce::Image EditorImages::Take (Slot& slot, const std::function<juce::Image()>& decode)
{
    const std::lock_guard<std::mutex> guard (slot.lock);
    if (! slot.decoded)
    {
        slot.image = decode();
        slot.decoded = true;
        ++decodes;
    }
    return slot.image;
}

juce::Image EditorImages::LogoStrip()
{
    return Take (logo, [] { return Decode (BinaryData::LoadAnimation_png, BinaryData::LoadAnimation_pngSize); });
}

juce::Image EditorImages::FrontPlate()
{
    return Take (frontPlate, [] { return Decode (BinaryData::Frontplatte_Klangwolkendecke_jpg, BinaryData::Frontplatte_Klangwolkendecke_jpgSize); });
}

juce::Image EditorImages::FrontPlateGrey()
{
    return Take (frontPlateGrey, [this] {
        auto grey = FrontPlate().createCopy();
        grey.desaturate();
        return grey;
    });
}

juce::Image EditorImages::Frame()
{
    return Take (frame, [] { return Decode (BinaryData::Rahmen_png, BinaryData::Rahmen_pngSize); });
}

juce::Image EditorImages::KnobStrip()
{
    return Take (knobStrip, [] { return Decode (BinaryData::Potiv2_png, BinaryData::Potiv2_pngSize); });
}

juce::Image EditorImages::SadFace()
{
    return Take (sadFace, [] { return Decode (BinaryData::SadSmiley3_png, BinaryData::SadSmiley3_pngSize); });
}
