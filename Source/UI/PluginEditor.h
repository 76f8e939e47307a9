#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KlangwolkendeckeProcessor;

/** The plug-in window. It borrows the processor's knobs, buttons and meters and
    deletes none of them. Message thread. */
class KlangwolkendeckeEditor : public juce::AudioProcessorEditor
{
public:
    explicit KlangwolkendeckeEditor (KlangwolkendeckeProcessor& processorToControl);
    ~KlangwolkendeckeEditor() override;

    void paint (juce::Graphics& g) override;

private:
    KlangwolkendeckeProcessor& owner; // the base class keeps it as a plain AudioProcessor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlangwolkendeckeEditor)
};
