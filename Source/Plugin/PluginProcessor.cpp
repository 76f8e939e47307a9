// Lifetime, host parameters and host state of the processor.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Core/DetachedWorker.h"
#include "Network/Broadcast.h"
#include "Network/MasterDeviceChecker.h"
#include "Network/PluginCommunication.h"
#include "UI/KWDWaveMeter.h"
#include "UI/Knob.h"
#include "UI/MyImageButton.h"
#include "UI/PluginEditor.h"
#include "UI/RoundMeter.h"
#include "UI/SecondaryWindows.h"
#include "Core/XmlText.h"

#include <BinaryData.h>

#include <algorithm>
#include <string_view>
#include <thread>

namespace
{
juce::Image DecodeImage (const char* data, int size)
{
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::ImageFileFormat::loadFrom (stream);
}

const char* const parameterIds[] = { "preDelay", "density", "mix", "input", "size", "decay" };
const char* const parameterNames[] = { "Pre Delay", "Density", "Mix", "Input", "Size", "Decay" };

void SleepWhile (const std::function<bool()>& condition, int stepMs)
{
    while (condition())
        std::this_thread::sleep_for (std::chrono::milliseconds (stepMs));
}

// Long enough for a normal meter poll (one 50 ms report receive). A poll that
// is probing a silent device is not waited for: it holds the shared state it
// touches and finishes on its own.
constexpr int meterPollWaitMs = 1000;
} // namespace

KlangwolkendeckeProcessor::KlangwolkendeckeProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      profile (std::make_shared<KlangwolkendeckeProfile>()),
      globalData (std::make_shared<GlobalData> (profile)),
      settings (std::make_shared<SafeAndLoad> (globalData.get(), profile.get())),
      tcpip (std::make_shared<TCPIP> (settings, globalData, profile)),
      secondaryWindows (std::make_shared<SecondaryWindows>()),
      aliveToken (std::make_shared<KlangwolkendeckeProcessor*> (this))
{
    // Hosts may construct the processor on a thread that is not JUCE's message
    // thread (on Linux the VST3 client runs its own until an editor opens);
    // the lock keeps the message thread out while the components are built.
    const juce::MessageManagerLock messageThreadLock;

    RegisterInstance();
    broadcast = std::make_shared<Broadcast> (profile->typeCode, globalData);
    link = std::make_shared<DeviceLink> (globalData, tcpip, broadcast);

    auto lampOn = DecodeImage (BinaryData::OnKnob_png, BinaryData::OnKnob_pngSize);
    auto lampOff = DecodeImage (BinaryData::OffKnob_png, BinaryData::OffKnob_pngSize);
    settings->LoadNebelhornGuiSettings();
    auto switchDeactivated = DecodeImage (BinaryData::BypassOn_png, BinaryData::BypassOn_pngSize);
    auto switchActive = DecodeImage (BinaryData::BypassOff_png, BinaryData::BypassOff_pngSize);

    lampButton = std::make_unique<MyImageButton> (lampOn, lampOff, globalData.get(), MyImageButton::lampId);
    powerButton = std::make_unique<MyImageButton> (switchDeactivated, switchActive, globalData.get(), MyImageButton::powerSwitchId);
    roundMeter = std::make_unique<RoundMeter> (globalData.get());

    startTimer (5);
    Tick();

    waveMeter = std::make_unique<KWDWaveMeter>();
}

KlangwolkendeckeProcessor::~KlangwolkendeckeProcessor()
{
    stopTimer();
    SleepWhile ([this] { return tickRunning.load(); }, 10);
    DetachedWorker::WaitFor ([this] { return ! link->meterPollRunning; }, 10, meterPollWaitMs);

    globalData->SetPleaseExit();
    StopDeviceSearchAndCheck();

    // An open replace question must not write for a processor that is gone.
    aliveToken.reset();

    // The components go while the message thread is kept out (see the constructor);
    // only after the waits above, so that no worker can need the message thread then.
    const juce::MessageManagerLock messageThreadLock;

    // No window of this instance stays open; an open connect dialog counts as cancelled.
    secondaryWindows->CloseAll();
    for (auto& knob : knobs)
        knob.reset();
    waveMeter.reset();
    roundMeter.reset();
    powerButton.reset();
    lampButton.reset();
}

void KlangwolkendeckeProcessor::CreateKnobsAndParameters()
{
    if (knobsCreated)
        return;

    for (int i = 0; i < knobTotal; ++i)
    {
        auto knob = std::make_unique<Knob> (i);
        knob->setRange (0.0, 1.0, 0.01);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        knob->onValueChange = [this, i] { MirrorKnobValue (i); };
        knobs[(size_t) i] = std::move (knob);
    }

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterIds[i], 1 },
                                                                        parameterNames[i],
                                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                                        0.5f);
        parameters[i] = parameter.get();
        addParameter (parameter.release());
    }

    knobsCreated = true;
}

void KlangwolkendeckeProcessor::SetKnobSlider (int index, double value, juce::NotificationType notification)
{
    knobs[(size_t) index]->setValue (value, notification);
    MirrorKnobValue (index);
}

void KlangwolkendeckeProcessor::MirrorKnobValue (int index)
{
    knobValueMirror[(size_t) index] = (float) knobs[(size_t) index]->getValue();
}

Knob* KlangwolkendeckeProcessor::GetKnob (int index) const noexcept
{
    return index >= 0 && index < knobTotal ? knobs[(size_t) index].get() : nullptr;
}

void KlangwolkendeckeProcessor::EditorClosed()
{
    link->editorOpen = false;
    editor = nullptr;
}

bool KlangwolkendeckeProcessor::IsEditorOpen() const noexcept
{
    return link->editorOpen;
}

//==============================================================================
const juce::String KlangwolkendeckeProcessor::getName() const { return "Klangwolkendecke"; }
void KlangwolkendeckeProcessor::prepareToPlay (double, int) {}
void KlangwolkendeckeProcessor::releaseResources() {}

void KlangwolkendeckeProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The device does the sound: the audio passes through untouched.
}

double KlangwolkendeckeProcessor::getTailLengthSeconds() const { return 0.0; }
bool KlangwolkendeckeProcessor::acceptsMidi() const { return false; }
bool KlangwolkendeckeProcessor::producesMidi() const { return false; }
bool KlangwolkendeckeProcessor::silenceInProducesSilenceOut() const { return false; }
bool KlangwolkendeckeProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* KlangwolkendeckeProcessor::createEditor()
{
    CreateKnobsAndParameters();
    editor = new KlangwolkendeckeEditor (*this);
    link->editorOpen = true;
    return editor;
}

int KlangwolkendeckeProcessor::getNumPrograms() { return 1; }
int KlangwolkendeckeProcessor::getCurrentProgram() { return 0; }
void KlangwolkendeckeProcessor::setCurrentProgram (int) {}
const juce::String KlangwolkendeckeProcessor::getProgramName (int) { return {}; }
void KlangwolkendeckeProcessor::changeProgramName (int, const juce::String&) {}

const juce::String KlangwolkendeckeProcessor::getInputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }
const juce::String KlangwolkendeckeProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }
bool KlangwolkendeckeProcessor::isInputChannelStereoPair (int) const { return true; }
bool KlangwolkendeckeProcessor::isOutputChannelStereoPair (int) const { return true; }

//==============================================================================
// The host sees seven index-based parameters (one more than the six managed
// ones), so the format clients route host automation through these calls.
int KlangwolkendeckeProcessor::getNumParameters() { return legacyParameterCount; }

const juce::String KlangwolkendeckeProcessor::getParameterName (int index)
{
    return profile->LegacyParameterName (index);
}

juce::String KlangwolkendeckeProcessor::getParameterName (int index, int maximumStringLength)
{
    return getParameterName (index).substring (0, maximumStringLength);
}

float KlangwolkendeckeProcessor::getParameter (int index)
{
    if (! knobsCreated || index < 0 || index >= knobTotal)
        return 0.0f;
    return knobValueMirror[(size_t) index];
}

const juce::String KlangwolkendeckeProcessor::getParameterText (int index)
{
    return index >= 0 && index <= 7 ? juce::String (index) : juce::String();
}

juce::String KlangwolkendeckeProcessor::getParameterText (int index, int maximumStringLength)
{
    return getParameterText (index).substring (0, maximumStringLength);
}

void KlangwolkendeckeProcessor::setParameter (int index, float newValue)
{
    if (! knobsCreated)
        return;

    // Negative values mean something only for the two extra entries 8 and 9.
    if (newValue >= 0.0f || index == 8 || index == 9)
        globalData->SetKnobValue (index, newValue);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> KlangwolkendeckeProcessor::KnobValuesAsXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("Root");
    for (int i = 0; i < profile->knobCount; ++i)
        root->createNewChildElement ("Knob" + juce::String (i))->addTextElement (FloatToString ((float) knobs[(size_t) i]->getValue()));
    return root;
}

void KlangwolkendeckeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::MessageManagerLock messageThreadLock;
    CreateKnobsAndParameters();
    auto root = KnobValuesAsXml();
    root->createNewChildElement ("Deactivate")->addTextElement (globalData->deactivate ? "1" : "0");
    copyXmlToBinary (*root, destData);
}

namespace
{
// The XML of a host state, read from the container that copyXmlToBinary writes
// (a magic number, the text's length, the UTF-8 text) as getXmlFromBinary reads
// it, except that the text goes through XmlTextFromBytes: getXmlFromBinary hands
// any bytes to juce::String and its parser, which then read past the end of
// invalid UTF-8 or loop forever on a damaged document.
std::unique_ptr<juce::XmlElement> XmlFromHostState (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto text = XmlTextFromBytes (std::string_view (bytes, (size_t) std::min (sizeInBytes - 8, textLength)));
    return text ? juce::parseXML (*text) : nullptr;
}

// The knob index j of an element named "Knob<j>", or -1.
int KnobIndexOf (const juce::XmlElement& element, int knobCount)
{
    for (int j = 0; j < knobCount; ++j)
        if (element.hasTagName ("Knob" + juce::String (j)))
            return j;
    return -1;
}
} // namespace

bool KlangwolkendeckeProcessor::IsZeroState (const juce::XmlElement& root) const
{
    int zeroKnobs = 0;
    for (auto* child : root.getChildIterator())
    {
        const auto text = child->getAllSubText();
        if (KnobIndexOf (*child, profile->knobCount) >= 0 && text.isNotEmpty() && StringToFloat (text.toStdString()) <= 0.0f)
            ++zeroKnobs;
    }
    return zeroKnobs >= profile->knobCount;
}

bool KlangwolkendeckeProcessor::ApplyKnobElements (const juce::XmlElement& root, bool takeAutoGain)
{
    bool allInRange = true;

    for (auto* child : root.getChildIterator())
    {
        if (takeAutoGain && child->hasTagName ("AutoGain"))
        {
            globalData->SetAutoGain (child->getAllSubText() == "1");
            continue;
        }

        const auto j = KnobIndexOf (*child, profile->knobCount);
        if (j < 0)
            continue;

        const auto text = child->getAllSubText();
        if (text.isEmpty())
        {
            restorePending = false;
            continue;
        }

        const auto value = StringToFloat (text.toStdString());
        if (value < 0.0f || value > 12.0f)
            allInRange = false;

        setParameter (j, value);
        SetKnobSlider (j, value, juce::sendNotificationAsync);
    }
    return allInRange;
}

void KlangwolkendeckeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::MessageManagerLock messageThreadLock;
    restorePending = true;

    const auto root = XmlFromHostState (data, sizeInBytes);
    if (root == nullptr)
        return;

    CreateKnobsAndParameters();

    if (globalData->zeroPreset && IsZeroState (*root))
    {
        restorePending = false;
        return;
    }

    for (auto* child : root->getChildIterator())
    {
        if (child->hasTagName ("Deactivate") && child->getAllSubText() == "1")
        {
            globalData->deactivate = true;
            powerButton->SetState (1);
        }
    }

    if (! ApplyKnobElements (*root, false))
        restorePending = false;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KlangwolkendeckeProcessor();
}
