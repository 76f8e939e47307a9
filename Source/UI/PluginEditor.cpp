#include "PluginEditor.h"

#include "Core/PluginProcessor.h"

KlangwolkendeckeEditor::KlangwolkendeckeEditor (KlangwolkendeckeProcessor& processorToControl)
    : AudioProcessorEditor (processorToControl),
      processor (processorToControl)
{
    setSize (880, 160);
}

KlangwolkendeckeEditor::~KlangwolkendeckeEditor()
{
    processor.EditorClosed();
}

void KlangwolkendeckeEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
