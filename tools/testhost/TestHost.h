#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

/** A minimal plug-in host: loads a built VST3 bundle or VST2 library the way a
    DAW does, through JUCE's hosting classes. Message thread. */
class TestHost
{
public:
    enum class Format
    {
        vst3,
        vst2
    };

    TestHost();

    /** Where the build put the plug-in of a format, as a host's scan finds it. */
    static juce::String PathOf (Format format);

    /** "Vst3" or "Vst2", for the names of tests run in both formats. */
    static std::string NameOf (Format format);

    /** The description a host's scan finds in the file; nullopt when none. */
    std::unique_ptr<juce::PluginDescription> Describe (Format format, const juce::String& path);

    /** A new instance prepared for playing; nullptr (and the reason) when it cannot be made. */
    std::unique_ptr<juce::AudioPluginInstance> Load (Format format, const juce::String& path, double sampleRate, int blockSize, juce::String& error);

private:
    juce::AudioPluginFormat& FormatFor (Format format);

    juce::VST3PluginFormat vst3;
    juce::VSTPluginFormat vst2;
};
