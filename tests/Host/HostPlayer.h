#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

/*
    Plays a loaded plug-in all the time, as a DAW's audio thread does (JUCE's VST3 host hands
    parameter changes, the plug-in's own among them, to the next processing call), from its
    making until it goes. The instance must outlive it.
*/
class HostPlayer
{
public:
    explicit HostPlayer (juce::AudioPluginInstance& instanceToPlay)
        : instance (instanceToPlay),
          player ([this] { Play(); })
    {
    }

    ~HostPlayer()
    {
        stop = true;
        player.join();
    }

private:
    void Play()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (! stop)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> stop { false };
    std::thread player;
};
