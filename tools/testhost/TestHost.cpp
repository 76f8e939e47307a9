#include "TestHost.h"

TestHost::TestHost() = default;

juce::AudioPluginFormat& TestHost::FormatFor (Format format)
{
    return format == Format::vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : vst2;
}

std::unique_ptr<juce::PluginDescription> TestHost::Describe (Format format, const juce::String& path)
{
    juce::OwnedArray<juce::PluginDescription> found;
    FormatFor (format).findAllTypesForFile (found, path);
    if (found.isEmpty())
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> TestHost::Load (Format format, const juce::String& path, double sampleRate, int blockSize, juce::String& error)
{
    const auto description = Describe (format, path);
    if (description == nullptr)
    {
        error = "no plug-in found in " + path;
        return nullptr;
    }

    auto instance = FormatFor (format).createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}
