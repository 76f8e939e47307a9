#include "PluginEditor.h"

#include "Plugin/PluginProcessor.h"

KlangwolkendeckeEditor::KlangwolkendeckeEditor (KlangwolkendeckeProcessor& processorToControl)
    : AudioProcessorEditor (processorToControl),
      owner (processorToControl)
{
    setSize (880, 160);
}

KlangwolkendeckeEditor::~KlangwolkendeckeEditor()
{
    owner.EditorClosed();
}

void KlangwolkendeckeEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
