// Lifetime, host parameters and host state of the processor.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Core/DetachedWorker.h"
#include "Network/Broadcast.h"
#include "Network/CallHome.h"
#include "Network/MasterDeviceChecker.h"
#include "Network/PluginCommunication.h"
#include "UI/KWDWaveMeter.h"
#include "UI/Knob.h"
#include "UI/MessageBoxes.h"
#include "UI/MyImageButton.h"
#include "UI/EditorImages.h"
#include "UI/EditorWorkers.h"
#include "UI/PluginEditor.h"
#include "UI/RoundMeter.h"
#include "UI/SecondaryWindows.h"
#include "Core/WriteLog.h"
#include "Core/XmlText.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <thread>

namespace
{
const char* const parameterIds[] = { "preDelay", "density", "mix", "input", "size", "decay" };
const char* const parameterNames[] = { "Pre Delay", "Density", "Mix", "Input", "Size", "Decay" };

void SleepWhile (const std::function<bool()>& condition, int stepMs)
{
    while (condition())
        std::this_thread::sleep_for (std::chrono::milliseconds (stepMs));
}

// The step of a person's moves on the knobs until an editor takes the knob resolution of the
// settings: the host parameters' step.
constexpr double defaultKnobStep = 0.01;

// What a knob holds for a value set from outside (host, device, preset): the value itself
// within the knob's 0 to 1, moved onto no step; and so what the host reads back before the
// message thread has moved the slider.
float KnobHolds (double value)
{
    return (float) juce::jlimit (0.0, 1.0, value);
}

enum KnobMove
{
    moveKnob = 1,
    notifyKnobListeners = 2
};

// Long enough for an editor's image loader to decode every picture on a loaded machine.
constexpr int editorLoaderWaitMs = 5000;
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
      editorImages (EditorImages::Get()),
      aliveToken (std::make_shared<KlangwolkendeckeProcessor*> (this))
{
    // Hosts may construct the processor on a thread that is not JUCE's message
    // thread (on Linux the VST3 client runs its own until an editor opens);
    // the lock keeps the message thread out while the components are built.
    const juce::MessageManagerLock messageThreadLock;

    globalData->SetGuiSettingsWriter (SafeAndLoad::GuiSettingsWriterFor (settings));
    RegisterInstance();
    broadcast = std::make_shared<Broadcast> (profile->typeCode, globalData);
    link = std::make_shared<DeviceLink> (globalData, tcpip);

    settings->LoadNebelhornGuiSettings();

    // The buttons and the meters carry state from one editor to the next, so they are made
    // here; their pictures are the process's shared ones, given when an editor opens. The
    // knob sliders wait for the first editor (CreateKnobSliders): JUCE's first slider makes
    // its Desktop, which on Linux starts a process to ask for the desktop settings.
    lampButton = std::make_unique<MyImageButton> (globalData.get(), MyImageButton::lampId);
    powerButton = std::make_unique<MyImageButton> (globalData.get(), MyImageButton::powerSwitchId);
    roundMeter = std::make_unique<RoundMeter> (globalData.get());

    processClock->Join (*this, tickMs);
    Tick();

    waveMeter = std::make_unique<KWDWaveMeter>();
}

KlangwolkendeckeProcessor::~KlangwolkendeckeProcessor()
{
    {
        // The host may close on another thread: the message thread is kept out meanwhile,
        // so no tick of this instance runs or starts.
        const juce::MessageManagerLock messageThreadLock;
        processClock->Leave (*this);
    }
    SleepWhile ([this] { return tickRunning.load(); }, 10);

    // Nothing here waits for the network: the device connection and the search and
    // check workers end on their own, holding what they use.
    connection.Stop();
    globalData->SetPleaseExit();
    TCPIP::AbortRequestsOf (*globalData);

    // Asked while this instance is still registered: stopping takes it out of the registry.
    const bool lastInstance = communication->IsLastInstance();
    StopDeviceSearchAndCheck();
    WaitForEditorImageLoaders();

    // The last instance ends the update checks under way (at once, without an answer): the
    // module may be unloaded right after. Those of the other instances run on.
    if (lastInstance && CallHome::EndRequests() > 0)
    {
        WriteLog (0, "Update check ended at close", "PluginProcessor", __LINE__, profile->productName);
        CallHome::WaitForRequests (updateStopTimeoutMs);
    }

    // An open replace question must not write for a processor that is gone.
    aliveToken.reset();

    // The components go while the message thread is kept out (see the constructor);
    // only after the waits above, so that no worker can need the message thread then.
    const juce::MessageManagerLock messageThreadLock;

    // No window of this instance stays open, and none opens any more; an open connect dialog
    // counts as cancelled, an open box as unanswered.
    secondaryWindows->CloseAll();
    globalData->messageBoxes->Shut();
    for (auto& knob : knobs)
        knob.reset();
    waveMeter.reset();
    roundMeter.reset();
    powerButton.reset();
    lampButton.reset();
}

void KlangwolkendeckeProcessor::WaitForEditorImageLoaders()
{
    // A loader decodes pictures (no network); the module must not go while it runs.
    // Bounded all the same: the loader holds what it uses.
    const auto loaderRunning = [] (const std::weak_ptr<EditorWorkers>& weak) {
        const auto workers = weak.lock();
        return workers != nullptr && workers->IsLoaderRunning();
    };
    if (! DetachedWorker::WaitFor ([&] { return std::none_of (editorWorkers.begin(), editorWorkers.end(), loaderRunning); },
                                   10,
                                   editorLoaderWaitMs))
        WriteLog (1, "Editor image loader still running at close", "PluginProcessor", __LINE__, sharedLogFolder);
}

void KlangwolkendeckeProcessor::CreateKnobsAndParameters()
{
    if (knobsCreated)
        return;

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

void KlangwolkendeckeProcessor::CreateKnobSliders()
{
    if (knobs[0] != nullptr)
        return;

    // Until now the knob values lived in their mirror. The sliders keep what they are set
    // to as it is (no interval); only a person's moves go in steps.
    for (int i = 0; i < knobTotal; ++i)
    {
        auto knob = std::make_unique<Knob> (i);
        knob->setRange (0.0, 1.0, 0.0);
        knob->SetStep (defaultKnobStep);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        knob->setValue (knobValueMirror[(size_t) i], juce::dontSendNotification);
        knob->onValueChange = [this, i] { MirrorKnobValue (i); };
        knobs[(size_t) i] = std::move (knob);
    }
}

float KlangwolkendeckeProcessor::KnobValue (int index) const
{
    const auto& knob = knobs[(size_t) index];
    return knob != nullptr ? (float) knob->getValue() : knobValueMirror[(size_t) index].load();
}

void KlangwolkendeckeProcessor::SetKnobSlider (int index, double value, juce::NotificationType notification)
{
    if (auto& knob = knobs[(size_t) index])
    {
        knob->setValue (value, notification);
        MirrorKnobValue (index);
    }
    else if (std::isfinite (value))
    {
        knobValueMirror[(size_t) index] = KnobHolds (value);
    }
}

void KlangwolkendeckeProcessor::MirrorKnobValue (int index)
{
    knobValueMirror[(size_t) index] = (float) knobs[(size_t) index]->getValue();
}

void KlangwolkendeckeProcessor::QueueKnobMove (int index, float value, bool notifyListeners)
{
    if (index < 0 || index >= knobTotal || ! std::isfinite (value))
        return;

    hostKnobValue[(size_t) index] = value;
    knobValueMirror[(size_t) index] = KnobHolds (value);
    hostKnobMove[(size_t) index].fetch_or (moveKnob | (notifyListeners ? notifyKnobListeners : 0));
}

void KlangwolkendeckeProcessor::ApplyHostValues()
{
    if (! knobsCreated)
        return;

    for (int i = 0; i < knobTotal; ++i)
    {
        const auto move = hostKnobMove[(size_t) i].exchange (0);
        if (move == 0)
            continue;

        // A knob the user is dragging keeps the user's position, as in the editor.
        if (knobs[(size_t) i] != nullptr && knobs[(size_t) i]->IsDragging())
            MirrorKnobValue (i);
        else
            SetKnobSlider (i, hostKnobValue[(size_t) i], (move & notifyKnobListeners) != 0 ? juce::sendNotificationAsync : juce::dontSendNotification);
    }

    if (powerSwitchRestored.Take())
        powerButton->SetState (1);
}

Knob* KlangwolkendeckeProcessor::GetKnob (int index)
{
    if (index < 0 || index >= knobTotal)
        return nullptr;
    CreateKnobSliders();
    return knobs[(size_t) index].get();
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
const juce::String KlangwolkendeckeProcessor::getName() const
{
    return "Klangwolkendecke";
}
// A host prepares the instance for playing once it has set it up (VST2 hosts resume it after
// opening it, VST3 hosts activate it): from then on the plug-in may call the host back. Any
// thread: the host's own.
void KlangwolkendeckeProcessor::prepareToPlay (double, int)
{
    hostSetUp = true;
}

void KlangwolkendeckeProcessor::releaseResources() {}

void KlangwolkendeckeProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The device does the sound: the audio passes through untouched.
}

double KlangwolkendeckeProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool KlangwolkendeckeProcessor::acceptsMidi() const
{
    return false;
}
bool KlangwolkendeckeProcessor::producesMidi() const
{
    return false;
}
bool KlangwolkendeckeProcessor::silenceInProducesSilenceOut() const
{
    return false;
}
bool KlangwolkendeckeProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* KlangwolkendeckeProcessor::createEditor()
{
    // A host that opens the window has set the instance up, whether or not it plays yet.
    hostSetUp = true;
    CreateKnobsAndParameters();
    CreateKnobSliders();
    editor = new KlangwolkendeckeEditor (*this);
    editorWorkers.erase (std::remove_if (editorWorkers.begin(), editorWorkers.end(), [] (auto& w) { return w.expired(); }), editorWorkers.end());
    editorWorkers.push_back (editor->ShareWorkers());
    link->editorOpen = true;
    return editor;
}

int KlangwolkendeckeProcessor::getNumPrograms()
{
    return 1;
}
int KlangwolkendeckeProcessor::getCurrentProgram()
{
    return 0;
}
void KlangwolkendeckeProcessor::setCurrentProgram (int) {}
const juce::String KlangwolkendeckeProcessor::getProgramName (int)
{
    return {};
}
void KlangwolkendeckeProcessor::changeProgramName (int, const juce::String&) {}

const juce::String KlangwolkendeckeProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}
const juce::String KlangwolkendeckeProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}
bool KlangwolkendeckeProcessor::isInputChannelStereoPair (int) const
{
    return true;
}
bool KlangwolkendeckeProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}

//==============================================================================
// The host sees seven index-based parameters (one more than the six managed
// ones), so the format clients route host automation through these calls.
int KlangwolkendeckeProcessor::getNumParameters()
{
    return legacyParameterCount;
}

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

// The knob's value as the framework shows one of its float parameters: two decimals,
// the places of the parameters' 0.01 step ("0.50"). Any thread: reads the mirror only.
const juce::String KlangwolkendeckeProcessor::getParameterText (int index)
{
    if (index < 0 || index >= knobTotal - 1)
        return {};
    if (index < (int) parameters.size() && knobsCreated)
        return static_cast<juce::AudioProcessorParameter*> (parameters[(size_t) index])->getText (getParameter (index), 1024);
    return juce::String (getParameter (index), 2);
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
    if (newValue < 0.0f && index != 8 && index != 9)
        return;

    // Hosts may hand the plug-in's own notifications back as changes (JUCE's VST3 host
    // delivers each performEdit into the next process call): a value where the knob already
    // is changes nothing, so nothing goes to the device.
    if (index >= 0 && index < profile->knobCount && std::isfinite (newValue)
        && KnobHolds (newValue) == knobValueMirror[(size_t) index].load())
        return;

    // The changed flag stays up for the device (sent once connected) and for
    // an open editor; the knob takes the value whether or not either is there,
    // so the host reads back and saves what it set.
    globalData->SetKnobValue (index, newValue);
    QueueKnobMove (index, newValue, false);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> KlangwolkendeckeProcessor::KnobValuesAsXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("Root");
    for (int i = 0; i < profile->knobCount; ++i)
        root->createNewChildElement ("Knob" + juce::String (i))->addTextElement (FloatToString (knobValueMirror[(size_t) i]));
    return root;
}

// Hosts save from any thread, some while holding a lock of their own that
// their GUI thread (under VST2 on Linux the message thread while an editor is
// open) may be waiting for: the state is built from atomics only.
void KlangwolkendeckeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto root = KnobValuesAsXml();
    root->createNewChildElement ("Deactivate")->addTextElement (globalData->deactivate ? "1" : "0");
    copyXmlToBinary (*root, destData);
}

namespace
{
// The plug-in writes a state of about 200 bytes; one this much larger is no
// state of it, and is refused before any of it is read, so that a damaged
// session costs the host no time.
constexpr int maximumHostStateBytes = 64 * 1024;

// The XML of a host state, read from the container that copyXmlToBinary writes
// (a magic number, the text's length, the UTF-8 text) as getXmlFromBinary reads
// it, except that the text goes through XmlTextFromBytes: getXmlFromBinary hands
// any bytes to juce::String and its parser, which then read past the end of
// invalid UTF-8, loop forever on a damaged document or take a document cut short
// as far as it goes. A refused state is logged to the folder given.
std::unique_ptr<juce::XmlElement> XmlFromHostState (const void* data, int sizeInBytes, const std::string& logFolder)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    if (sizeInBytes > maximumHostStateBytes)
    {
        WriteLog (123, "Host state refused: " + juce::String (sizeInBytes) + " bytes", "PluginProcessor", __LINE__, logFolder);
        return {};
    }

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto text = XmlTextFromBytes (std::string_view (bytes, (size_t) std::min (sizeInBytes - 8, textLength)));
    if (! text)
    {
        WriteLog (123, "Host state refused: not a document of this plug-in", "PluginProcessor", __LINE__, logFolder);
        return {};
    }

    juce::XmlDocument document (*text);
    auto root = document.getDocumentElement();
    if (document.getLastParseError().isNotEmpty())
        return {};
    return root;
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
        QueueKnobMove (j, value, true);
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        ApplyHostValues();
    return allInRange;
}

// Like the save, a restore may come from any thread and never waits for the
// message thread: the values reach what the host reads back at once, and the
// knob sliders and the power switch with the next tick (at once when the host
// calls on the message thread).
void KlangwolkendeckeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restorePending = true;

    const auto root = XmlFromHostState (data, sizeInBytes, profile->productName);
    if (root == nullptr)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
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
            powerSwitchRestored.Raise();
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
