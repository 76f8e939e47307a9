// What a DAW sees of the built VST3 and VST2 plug-ins.
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
using Format = TestHost::Format;

juce::String PathOf (Format format)
{
    return TestHost::PathOf (format);
}

std::string NameOf (const testing::TestParamInfo<Format>& info)
{
    return TestHost::NameOf (info.param);
}

juce::uint32 ReadBigEndian (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
}

void WriteBigEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    const juce::uint8 bytes[] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8), (juce::uint8) value };
    block.copyFrom (bytes, (int) offset, 4);
}

/** The host keeps the plug-in's chunk inside a VST2 bank (for VST3 behind a
    16-byte "VstW" header, inside the host's own XML): size at byte 156 of the
    bank, data from byte 160. */
struct BankedState
{
    static constexpr size_t sizeField = 156, dataStart = 160;

    juce::MemoryBlock bank;
    size_t headerBytes = 0;
    std::unique_ptr<juce::XmlElement> vst3Wrapper;

    BankedState (Format format, const juce::MemoryBlock& hostState)
    {
        if (format == Format::vst3)
        {
            vst3Wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
            bank.fromBase64Encoding (vst3Wrapper->getChildByName ("IComponent")->getAllSubText());
            headerBytes = 16;
        }
        else
        {
            bank = hostState;
        }
    }

    juce::MemoryBlock Payload() const
    {
        const auto size = ReadBigEndian (bank, headerBytes + sizeField);
        return juce::MemoryBlock (static_cast<const char*> (bank.getData()) + headerBytes + dataStart, size);
    }

    juce::MemoryBlock WithPayload (const juce::MemoryBlock& payload) const
    {
        juce::MemoryBlock result (bank.getData(), headerBytes + dataStart);
        result.append (payload.getData(), payload.getSize());
        WriteBigEndian (result, headerBytes + 4, (juce::uint32) (dataStart - 8 + payload.getSize()));
        WriteBigEndian (result, headerBytes + sizeField, (juce::uint32) payload.getSize());
        return WithBank (result);
    }

    // The host's state around the given bank (for VST3 the component's bytes).
    juce::MemoryBlock WithBank (const juce::MemoryBlock& newBank) const
    {
        if (vst3Wrapper == nullptr)
            return newBank;

        juce::XmlElement wrapper (*vst3Wrapper);
        wrapper.getChildByName ("IComponent")->deleteAllTextElements();
        wrapper.getChildByName ("IComponent")->addTextElement (newBank.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
        return hostState;
    }
};

/** A size field inside a saved state: where it is, how many bytes wide, in which byte order. */
struct SizeField
{
    const char* name;
    size_t offset;
    size_t width;
    bool bigEndian;

    juce::uint64 Read (const juce::MemoryBlock& block) const
    {
        juce::uint64 value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= (juce::uint64) (juce::uint8) block[(int) (offset + i)] << (8 * (bigEndian ? width - 1 - i : i));
        return value;
    }

    void Write (juce::MemoryBlock& block, juce::uint64 value) const
    {
        for (size_t i = 0; i < width; ++i)
            block[(int) (offset + i)] = (char) (value >> (8 * (bigEndian ? width - 1 - i : i)));
    }
};

class PluginInHost : public testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> Load (double sampleRate = 44100.0, int blockSize = 512)
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
        onMessageThread ([&] { instance = host.Load (GetParam(), PathOf (GetParam()), sampleRate, blockSize, error); });
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    void Unload (std::unique_ptr<juce::AudioPluginInstance>& instance)
    {
        onMessageThread ([&] { instance.reset(); });
    }

    // The plug-in's window on the desktop, as a DAW shows it: only then does a
    // VST2 plug-in open its editor. Message thread.
    static std::unique_ptr<juce::AudioProcessorEditor> ShowEditor (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        if (editor != nullptr)
        {
            editor->setVisible (true);
            editor->addToDesktop (0);
        }
        return editor;
    }

    // The knob values of the XML inside a state the host saved.
    static std::vector<float> KnobsInState (Format format, const juce::MemoryBlock& hostState)
    {
        const auto payload = BankedState (format, hostState).Payload();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (payload.getData(), (int) payload.getSize());
        std::vector<float> knobs;
        for (int i = 0; xml != nullptr && i < 6; ++i)
            if (auto* knob = xml->getChildByName ("Knob" + juce::String (i)))
                knobs.push_back (knob->getAllSubText().getFloatValue());
        return knobs;
    }

    TestHost host;
};
} // namespace

TEST_P (PluginInHost, ShowsTheProductIdentity)
{
    std::unique_ptr<juce::PluginDescription> description;
    onMessageThread ([&] { description = host.Describe (GetParam(), PathOf (GetParam())); });
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->name, "Klangwolkendecke");
    EXPECT_EQ (description->manufacturerName, "Brenkow Tonwerkstatt");
    EXPECT_TRUE (description->version.startsWith ("1.4.0")) << description->version; // VST2 hosts show four parts
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    if (GetParam() == Format::vst2)
        EXPECT_EQ (description->uniqueId, (int) juce::ByteOrder::bigEndianInt ("KWDT"));
    else
        EXPECT_EQ (description->category, "Fx");

    auto instance = Load();
    ASSERT_NE (instance, nullptr);
    onMessageThread ([&] {
        EXPECT_FALSE (instance->acceptsMidi());
        EXPECT_FALSE (instance->producesMidi());
        EXPECT_TRUE (instance->hasEditor());
        EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    });
    Unload (instance);
}

TEST_P (PluginInHost, OffersTheSevenLegacyParameters)
{
    auto instance = Load();
    ASSERT_NE (instance, nullptr);

    const char* names[] = { "PreDelay", "Density", "Mix", "Input", "Size", "Decay", "--" };
    // The VST3 client adds its bypass parameter behind ours.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), GetParam() == Format::vst3 ? 8 : 7);

    onMessageThread ([&] {
        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (parameters[i]->getName (100), names[i]);
        }
    });
    Unload (instance);
}

TEST_P (PluginInHost, ShowsEachKnobsValueAsItsText)
{
    // What an automation lane or a generic editor writes beside the knob: its value,
    // as the framework writes a value of a parameter of step 0.01, never the index.
    auto instance = Load();
    ASSERT_NE (instance, nullptr);
    const float values[] = { 0.25f, 0.5f, 0.0f, 1.0f, 0.13f, 0.87f };
    const char* texts[] = { "0.25", "0.50", "0.00", "1.00", "0.13", "0.87" };

    // From the host's thread; a VST3 host hands the changes to its next processing call.
    for (int i = 0; i < 6; ++i)
        instance->getParameters()[i]->setValue (values[i]);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    onMessageThread ([&] {
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (instance->getParameters()[i]->getCurrentValueAsText(), texts[i]);
        }
    });
    Unload (instance);
}

TEST_P (PluginInHost, PassesAudioThroughBitExact)
{
    const struct
    {
        double sampleRate;
        int blockSize;
        int channels;
    } cases[] = {
        { 44100.0, 32, 2 },
        { 48000.0, 512, 2 },
        { 96000.0, 1024, 2 },
        { 44100.0, 256, 1 },
    };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.blockSize) + " samples, " + juce::String (c.channels) + " channels");
        auto instance = Load (c.sampleRate, c.blockSize);
        ASSERT_NE (instance, nullptr);

        onMessageThread ([&] {
            instance->releaseResources();
            instance->setPlayConfigDetails (c.channels, c.channels, c.sampleRate, c.blockSize);
            instance->prepareToPlay (c.sampleRate, c.blockSize);
        });

        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, sample (random));

            juce::AudioBuffer<float> original (buffer);
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * (size_t) c.blockSize), 0)
                    << "channel " << ch << ", block " << block;
        }
        Unload (instance);
    }
}

TEST_P (PluginInHost, KeepsItsStateInTheStandardBankLayout)
{
    auto first = Load();
    ASSERT_NE (first, nullptr);

    juce::MemoryBlock fresh;
    onMessageThread ([&] { first->getStateInformation (fresh); });
    const BankedState banked (GetParam(), fresh);

    // The bank header as every host reads it, and our XML behind it.
    EXPECT_EQ (ReadBigEndian (banked.bank, banked.headerBytes), juce::ByteOrder::bigEndianInt ("CcnK"));
    const auto payload = banked.Payload();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (payload.getData(), (int) payload.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Root><Knob0>0</Knob0><Knob1>0</Knob1><Knob2>0</Knob2><Knob3>0</Knob3><Knob4>0</Knob4><Knob5>0</Knob5><Deactivate>0</Deactivate></Root>");

    // A state the host restores reaches the knobs and comes back on the next save.
    juce::XmlElement stored ("Root");
    const float values[] = { 0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.9f };
    for (int i = 0; i < 6; ++i)
        stored.createNewChildElement ("Knob" + juce::String (i))->addTextElement (juce::String (values[i]));
    juce::MemoryBlock storedPayload;
    juce::AudioProcessor::copyXmlToBinary (stored, storedPayload);

    auto second = Load();
    ASSERT_NE (second, nullptr);
    juce::MemoryBlock saved;
    onMessageThread ([&] {
        const auto state = banked.WithPayload (storedPayload);
        second->setStateInformation (state.getData(), (int) state.getSize());
        second->getStateInformation (saved);
    });

    const auto savedPayload = BankedState (GetParam(), saved).Payload();
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (savedPayload.getData(), (int) savedPayload.getSize());
    ASSERT_NE (savedXml, nullptr);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (savedXml->getChildByName ("Knob" + juce::String (i))->getAllSubText().getFloatValue(), values[i]);
    }
    Unload (first);
    Unload (second);
}

TEST_P (PluginInHost, KeepsWhatTheHostSetsWithoutADevice)
{
    // No device anywhere: what the host sets must still be read back, saved
    // and restored, with and without an editor.
    const float values[] = { 0.25f, 0.5f, 0.75f, 1.0f, 0.13f, 0.87f };

    for (const bool withEditor : { false, true })
    {
        SCOPED_TRACE (withEditor ? "editor open" : "no editor");
        auto first = Load();
        auto second = Load();
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> firstEditor, secondEditor;
        if (withEditor)
            onMessageThread ([&] {
                firstEditor = ShowEditor (*first);
                secondEditor = ShowEditor (*second);
            });

        // From the host's own thread: a VST2 host calls the plug-in's setter,
        // a VST3 host hands the changes to its next processing call.
        for (int i = 0; i < 6; ++i)
            first->getParameters()[i]->setValue (values[i]);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        first->processBlock (buffer, midi);

        juce::MemoryBlock saved, restored;
        onMessageThread ([&] { first->getStateInformation (saved); });
        const auto savedKnobs = KnobsInState (GetParam(), saved);

        onMessageThread ([&] {
            second->setStateInformation (saved.getData(), (int) saved.getSize());
            second->getStateInformation (restored);
        });
        const auto restoredKnobs = KnobsInState (GetParam(), restored);

        ASSERT_EQ (savedKnobs.size(), 6u);
        ASSERT_EQ (restoredKnobs.size(), 6u);
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (first->getParameters()[i]->getValue(), values[i], 0.001f);
            EXPECT_NEAR (savedKnobs[(size_t) i], values[i], 0.001f);
            EXPECT_NEAR (second->getParameters()[i]->getValue(), values[i], 0.001f);
            EXPECT_NEAR (restoredKnobs[(size_t) i], values[i], 0.001f);
        }

        onMessageThread ([&] {
            firstEditor.reset();
            secondEditor.reset();
        });
        // JUCE's VST3 host may still run an event callback of the closed windows
        // that it collected before they closed; unloading the last instance in
        // the same round of the message loop frees what that callback uses.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        Unload (first);
        Unload (second);
    }
}

TEST_P (PluginInHost, RefusesADeeplyNestedStateOnASmallStack)
{
    // Some hosts restore a project on a worker thread with a small stack; a
    // shared project whose state nests deeply must not take the host down.
    auto instance = Load();
    ASSERT_NE (instance, nullptr);
    instance->getParameters()[2]->setValue (0.42f);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi); // where a VST3 host hands the change over

    juce::MemoryBlock fresh;
    onMessageThread ([&] { instance->getStateInformation (fresh); });
    // Deep enough to overflow that stack in JUCE's parser, within the 64 KiB a state may hold.
    juce::String deep ("<Root><Knob2>0.9</Knob2>");
    for (int i = 0; i < 20000; ++i)
        deep << "<a>";
    juce::MemoryBlock deepPayload;
    deepPayload.append (deep.toRawUTF8(), deep.getNumBytesAsUTF8());
    // The container copyXmlToBinary writes: a magic number, the text's length, the text.
    juce::MemoryBlock container;
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                    juce::ByteOrder::swapIfBigEndian ((juce::uint32) deepPayload.getSize() + 1) };
    container.append (header, sizeof (header));
    container.append (deepPayload.getData(), deepPayload.getSize());
    container.append ("", 1);
    const auto state = BankedState (GetParam(), fresh).WithPayload (container);

    // A thread whose stack is as small as some hosts give theirs.
    struct Restorer : juce::Thread
    {
        Restorer (juce::AudioPluginInstance& instanceToUse, const juce::MemoryBlock& stateToUse)
            : juce::Thread ("Restorer", 512 * 1024),
              instance (instanceToUse),
              state (stateToUse)
        {}
        void run() override { instance.setStateInformation (state.getData(), (int) state.getSize()); }
        juce::AudioPluginInstance& instance;
        const juce::MemoryBlock& state;
    } restorer (*instance, state);
    ASSERT_TRUE (restorer.startThread());
    ASSERT_TRUE (restorer.waitForThreadToExit (60000));

    juce::MemoryBlock saved;
    onMessageThread ([&] { instance->getStateInformation (saved); });
    const auto knobs = KnobsInState (GetParam(), saved);
    ASSERT_EQ (knobs.size(), 6u);
    EXPECT_NEAR (knobs[2], 0.42f, 0.001f);
    Unload (instance);
}

TEST_P (PluginInHost, TakesADamagedStateWholeOrNotAtAll)
{
    // A session file damaged on disk or by a sync tool: every size field of the state the plug-in
    // gets (for VST3 the component's bytes, for VST2 the chunk) at values that once took the host
    // down, and the state cut at every byte. Each is refused, leaving every knob as it was, or
    // taken whole.
    auto instance = Load();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock fresh;
    onMessageThread ([&] { instance->getStateInformation (fresh); });
    const BankedState layout (GetParam(), fresh);

    const auto restore = [&] (const juce::MemoryBlock& state) {
        juce::MemoryBlock saved;
        onMessageThread ([&] {
            instance->setStateInformation (state.getData(), (int) state.getSize());
            instance->getStateInformation (saved);
        });
        return saved;
    };
    const auto savedWith = [&] (const std::vector<float>& values) {
        juce::XmlElement root ("Root");
        for (size_t i = 0; i < values.size(); ++i)
            root.createNewChildElement ("Knob" + juce::String ((int) i))->addTextElement (juce::String (values[i]));
        juce::MemoryBlock payload;
        juce::AudioProcessor::copyXmlToBinary (root, payload);
        return restore (layout.WithPayload (payload));
    };
    const auto knobsAre = [&] (const juce::MemoryBlock& saved, const std::vector<float>& values) {
        const auto knobs = KnobsInState (GetParam(), saved);
        for (size_t i = 0; i < knobs.size(); ++i)
            if (std::abs (knobs[i] - values[i]) > 0.001f)
                return false;
        return knobs.size() == values.size();
    };

    const std::vector<float> before { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f }, after { 0.9f, 0.8f, 0.75f, 0.65f, 0.55f, 0.45f };
    const auto afterState = savedWith (after); // what the plug-in itself saves, private data and all
    const auto beforeState = savedWith (before);
    ASSERT_TRUE (knobsAre (afterState, after));
    ASSERT_TRUE (knobsAre (beforeState, before));

    const BankedState banked (GetParam(), afterState);
    const bool vst3 = GetParam() == Format::vst3;
    const auto bytes = vst3 ? banked.bank : banked.Payload();
    const auto hostState = [&] (const juce::MemoryBlock& damaged) { return vst3 ? banked.WithBank (damaged) : banked.WithPayload (damaged); };

    const auto check = [&] (const juce::String& damage, const juce::MemoryBlock& damaged) {
        SCOPED_TRACE (damage.toStdString());
        const auto saved = restore (hostState (damaged));
        const auto taken = knobsAre (saved, after);
        EXPECT_TRUE (taken || knobsAre (saved, before)) << "knobs neither kept nor taken whole";
        if (taken)
            restore (beforeState);
    };

    // The plug-in's XML container: magic, text length (little-endian), text. Behind it, from the
    // VST3 client: a zero, the private data, its size (64 bits, little-endian), "JUCEPrivateData".
    std::vector<SizeField> fields;
    if (vst3)
    {
        const auto privateSize = SizeField { "private data size", bytes.getSize() - 15 - 8, 8, false };
        fields = { { "VstW header length", 4, 4, true },
                   { "bank byte size", 16 + 4, 4, true },
                   { "bank chunk size", 16 + BankedState::sizeField, 4, true },
                   { "XML text length", 16 + BankedState::dataStart + 4, 4, false },
                   privateSize };
    }
    else
    {
        fields = { { "XML text length", 4, 4, false } };
    }

    for (const auto& field : fields)
    {
        const auto real = field.Read (bytes);
        std::vector<juce::uint64> values { 0, 1, real - 1, real + 1, 0x7fffffff, 0x80000000, 0xffffffff };
        if (field.width == 8)
            values.push_back (0x8000000000000000);
        for (const auto value : values)
        {
            auto damaged = bytes;
            field.Write (damaged, value);
            check (juce::String (field.name) + " " + juce::String (value), damaged);
        }
    }

    for (size_t length = 0; length < bytes.getSize(); ++length)
        check ("cut to " + juce::String ((int) length), juce::MemoryBlock (bytes.getData(), length));

    // Refusing everything would pass the above: the state as saved is still taken.
    EXPECT_TRUE (knobsAre (restore (hostState (bytes)), after));
    Unload (instance);
}

TEST_P (PluginInHost, SurvivesRepeatedLoadingAndUnloading)
{
    for (int round = 0; round < 5; ++round)
    {
        auto instance = Load();
        ASSERT_NE (instance, nullptr);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        Unload (instance);
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, PluginInHost, testing::Values (Format::vst3, Format::vst2), NameOf);

class PluginInVst2Host : public PluginInHost
{
};

TEST_P (PluginInVst2Host, SavesFromAnotherThreadWhileTheEditorIsOpen)
{
    // While a VST2 editor is open on Linux, the host's GUI thread is the
    // plug-in's message thread; its idle calls wait for the host's lock of the
    // instance, which the saving thread holds for as long as the save lasts.
    auto instance = Load();
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    onMessageThread ([&] { editor = ShowEditor (*instance); });
    ASSERT_NE (editor, nullptr);
    instance->getParameters()[2]->setValue (0.42f);

    for (int round = 0; round < 5; ++round)
    {
        juce::MemoryBlock saved;
        std::atomic<bool> returned { false };
        std::thread saver ([&] {
            instance->getStateInformation (saved);
            returned = true;
        });
        if (! waitUntil ([&] { return returned.load(); }, 20000))
        {
            // The host and the plug-in wait for each other: nothing can end this run.
            std::fprintf (stderr, "a state save from a second thread did not return while the editor was open\n");
            std::abort();
        }
        saver.join();

        const auto knobs = KnobsInState (GetParam(), saved);
        ASSERT_EQ (knobs.size(), 6u);
        EXPECT_NEAR (knobs[2], 0.42f, 0.001f);
        std::this_thread::sleep_for (std::chrono::milliseconds (30)); // the host's idle timer runs meanwhile
    }

    onMessageThread ([&] { editor.reset(); });
    Unload (instance);
}

INSTANTIATE_TEST_SUITE_P (Vst2, PluginInVst2Host, testing::Values (Format::vst2), NameOf);
