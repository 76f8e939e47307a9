#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A minimal plug-in host: loads a built VST3 bundle or VST2 library the way a
    DAW does, through JUCE's hosting classes. Message thread. */
class TestHost
{
public:
    enum class Format { vst3, vst2 };

    TestHost();

    /** The description a host's scan finds in the file; nullopt when none. */
    std::unique_ptr<juce::PluginDescription> Describe (Format format, const juce::String& path);

    /** A new instance prepared for playing; nullptr (and the reason) when it cannot be made. */
    std::unique_ptr<juce::AudioPluginInstance> Load (Format format, const juce::String& path, double sampleRate, int blockSize, juce::String& error);

private:
    juce::AudioPluginFormat& FormatFor (Format format);

    juce::VST3PluginFormat vst3;
    juce::VSTPluginFormat vst2;
};
