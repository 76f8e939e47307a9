#include "Plugin/PluginProcessor.h"

#include "Core/Conversions.h"
#include "ProcessorFixture.h"
#include "UI/Knob.h"
#include "UI/MyImageButton.h"

#include <atomic>
#include <thread>

#if JUCE_LINUX
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#endif

namespace
{
juce::MemoryBlock HostState (const juce::String& xml)
{
    juce::MemoryBlock block;
    if (auto element = juce::parseXML (xml))
        juce::AudioProcessor::copyXmlToBinary (*element, block);
    return block;
}

// The container copyXmlToBinary writes, around any bytes.
juce::MemoryBlock RawHostState (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock KnobState (const std::vector<const char*>& values, const char* deactivate = nullptr)
{
    juce::String xml = "<Root>";
    for (size_t i = 0; i < values.size(); ++i)
        xml << "<Knob" << (int) i << ">" << values[i] << "</Knob" << (int) i << ">";
    if (deactivate != nullptr)
        xml << "<Deactivate>" << deactivate << "</Deactivate>";
    return HostState (xml + "</Root>");
}
} // namespace

class Processor : public ProcessorFixture
{
protected:
    void Restore (const juce::MemoryBlock& state)
    {
        onMessageThread ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    }

    float Knob (int index)
    {
        return onMessageThreadResult ([&] { return (float) processor->GetKnob (index)->getValue(); });
    }

    std::unique_ptr<juce::XmlElement> SavedState()
    {
        juce::MemoryBlock block;
        onMessageThread ([&] { processor->getStateInformation (block); });
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }
};

TEST_F (Processor, OffersSixManagedParameters)
{
    const char* ids[] = { "preDelay", "density", "mix", "input", "size", "decay" };
    const char* names[] = { "Pre Delay", "Density", "Mix", "Input", "Size", "Decay" };
    onMessageThread ([&] {
        ASSERT_EQ (processor->getParameters().size(), 6);
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (i);
            auto* parameter = processor->GetParameter (i);
            EXPECT_EQ (parameter->getParameterID(), ids[i]);
            EXPECT_EQ (parameter->getName (100), names[i]);
            EXPECT_FLOAT_EQ (parameter->get(), 0.5f);
            EXPECT_FLOAT_EQ (parameter->range.start, 0.0f);
            EXPECT_FLOAT_EQ (parameter->range.end, 1.0f);
            EXPECT_FLOAT_EQ (parameter->range.interval, 0.01f);
        }
    });
}

TEST_F (Processor, AnswersTheLegacyParameterCalls)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    onMessageThread ([&] {
        EXPECT_EQ (processor->getNumParameters(), 7);
        EXPECT_EQ (processor->getParameterName (0), "PreDelay");
        EXPECT_EQ (processor->getParameterName (6), "--");
        EXPECT_EQ (processor->getParameterName (7), "");
        EXPECT_EQ (processor->getParameterName (3, 3), "Inp");
        EXPECT_EQ (processor->getInputChannelName (0), "1");
        EXPECT_EQ (processor->getOutputChannelName (1), "2");

        processor->GetKnob (2)->setValue (0.3, juce::sendNotificationSync); // as a drag does
        EXPECT_FLOAT_EQ (processor->getParameter (2), 0.3f);
        EXPECT_FLOAT_EQ (processor->getParameter (42), 0.0f);

        // The value as text, as the framework writes a value of step 0.01; never the index.
        EXPECT_EQ (processor->getParameterText (2), "0.30");
        EXPECT_EQ (processor->getParameterText (2, 3), "0.3");
        EXPECT_EQ (processor->getParameterText (3), "0.00");
        EXPECT_EQ (processor->getParameterText (7), "0.00");
        EXPECT_EQ (processor->getParameterText (8), "");
    });

    // The legacy setter, from the host's own thread: the host reads its value
    // back at once, the knob follows with the next tick, and the changed flag
    // stays up for the device and an open editor.
    processor->setParameter (1, 0.7f);
    processor->setParameter (2, -0.5f);
    processor->setParameter (8, -0.5f);
    EXPECT_FLOAT_EQ (processor->getParameter (1), 0.7f);
    EXPECT_FLOAT_EQ (processor->getParameter (2), 0.3f);
    EXPECT_TRUE (waitUntil ([this] { return Knob (1) == 0.7f; }, 5000));
    EXPECT_TRUE (Data().knobValueChanged[1].Take());
    EXPECT_FLOAT_EQ (Data().knobValue[1], 0.7f);
    EXPECT_FALSE (Data().knobValueChanged[2].IsSet());
    EXPECT_FLOAT_EQ (Knob (2), 0.3f);
    EXPECT_TRUE (Data().knobValueChanged[8].Take());
    EXPECT_FLOAT_EQ (Data().knobValue[8], -0.5f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (Processor, SavesKnobsAndDeactivateAsXml)
{
    const auto state = SavedState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Root><Knob0>0</Knob0><Knob1>0</Knob1><Knob2>0</Knob2><Knob3>0</Knob3><Knob4>0</Knob4><Knob5>0</Knob5><Deactivate>0</Deactivate></Root>");

    Restore (KnobState ({ "0.5", "0.25", "1", "0.75", "0.1", "0.9" }));
    const auto after = SavedState();
    const char* expected[] = { "0.5", "0.25", "1", "0.75", "0.1", "0.9" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (after->getChildByName ("Knob" + juce::String (i))->getAllSubText(), expected[i]);
    EXPECT_TRUE (processor->IsRestorePending());
}

TEST_F (Processor, AnswersHostCallsWhileTheMessageThreadWaitsForTheHost)
{
    // A host thread restores, automates and saves while the message thread
    // waits for that very thread, as a host's GUI thread waits for its lock.
    const auto state = KnobState ({ "0.1", "0.2", "0.3", "0.4", "0.5", "0.6" }, "1");
    std::unique_ptr<juce::XmlElement> saved;
    std::atomic<bool> returned { false };
    std::thread hostThread;
    onMessageThread ([&] {
        hostThread = std::thread ([&] {
            processor->setStateInformation (state.getData(), (int) state.getSize());
            processor->setParameter (4, 0.55f);
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            returned = true;
        });
        EXPECT_TRUE (waitUntil ([&] { return returned.load(); }, 20000));
    });
    hostThread.join();

    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Root><Knob0>0.1</Knob0><Knob1>0.2</Knob1><Knob2>0.3</Knob2><Knob3>0.4</Knob3><Knob4>0.55</Knob4><Knob5>0.6</Knob5><Deactivate>1</Deactivate></Root>");
    EXPECT_TRUE (processor->IsRestorePending());

    // The knob sliders and the power switch follow with the next tick. Sliders made
    // before it start from the restored values, so the power switch is awaited on its own.
    EXPECT_TRUE (waitUntil ([this] { return Knob (4) == 0.55f; }, 5000));
    const float expected[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.55f, 0.6f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (Knob (i), expected[i]) << i;
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return processor->GetPowerButton().GetState(); }) == 1; },
                            5000,
                            "the power switch"));
}

TEST_F (Processor, IgnoresAnAllZeroStateWhileZeroPresetIsOn)
{
    Restore (KnobState ({ "0.4", "0.4", "0.4", "0.4", "0.4", "0.4" }));
    Restore (KnobState ({ "0", "0", "0", "0", "0", "0" }));
    EXPECT_FLOAT_EQ (Knob (0), 0.4f);
    EXPECT_FALSE (processor->IsRestorePending());

    Data().zeroPreset = false;
    Restore (KnobState ({ "0", "0", "0", "0", "0", "0" }));
    EXPECT_FLOAT_EQ (Knob (0), 0.0f);
    EXPECT_TRUE (processor->IsRestorePending());
}

TEST_F (Processor, AppliesOutOfRangeValuesButCancelsTheFullSend)
{
    Restore (KnobState ({ "0.2", "13", "0.2", "0.2", "0.2", "0.2" }));
    EXPECT_FLOAT_EQ (Knob (1), 1.0f);
    EXPECT_FLOAT_EQ (Knob (0), 0.2f);
    EXPECT_FLOAT_EQ (Data().knobValue[1], 13.0f);
    EXPECT_FALSE (processor->IsRestorePending());
}

TEST_F (Processor, OnlyRaisesDeactivateFromAState)
{
    Restore (KnobState ({ "0.3" }, "1"));
    EXPECT_TRUE (Data().deactivate);
    EXPECT_EQ (onMessageThreadResult ([&] { return processor->GetPowerButton().GetState(); }), 1);

    Restore (KnobState ({ "0.3" }, "0"));
    EXPECT_TRUE (Data().deactivate);
}

TEST_F (Processor, SurvivesDamagedHostStates)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        bool stillPending;
    } cases[] = {
        { "not a container", juce::MemoryBlock ("garbage", 7), true },
        { "empty", juce::MemoryBlock(), true },
        { "truncated", [] { auto b = KnobState ({ "0.9", "0.9" }); b.setSize (b.getSize() / 2); return b; }(), true },
        { "unknown elements", HostState ("<Root><Knob9>0.9</Knob9><Other>1</Other><Knob0x>0.9</Knob0x></Root>"), true },
        { "NaN and text", KnobState ({ "nan", "inf", "abc" }), true },
        { "huge numbers", KnobState ({ "1e30", "-1e30" }), false },
        { "empty knob text", KnobState ({ "" }), false },
        { "not UTF-8", RawHostState ("<Root><Knob0>0.9</Knob0><Note>K\xf6"), true },
        { "instruction inside", RawHostState ("<Root><Knob0>0.9</Knob0><?x?>text</Root>"), true },
        { "cut off in a reference", RawHostState ("<Root><Knob0>0.9</Knob0>&#x"), true },
        { "document type", RawHostState ("<!DOCTYPE r [<!ENTITY a \"<b>&#x\">]><Root><Knob0>0.9</Knob0>&a;</Root>"), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Restore (KnobState ({ "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" }));
        Restore (c.state);
        EXPECT_EQ (processor->IsRestorePending(), c.stillPending);
        for (int i = 3; i < 6; ++i) // no case names these knobs
            EXPECT_FLOAT_EQ (Knob (i), 0.5f);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_TRUE (std::isfinite (Knob (i)));
            EXPECT_TRUE (std::isfinite (Data().knobValue[(size_t) i].load()));
        }
    }
}

TEST_F (Processor, TakesAStateWholeOrNotAtAll)
{
    // A valid document of the given size in bytes, padded with a comment.
    const auto padded = [] (size_t stateBytes) {
        const std::string head = "<Root><Knob0>0.9</Knob0><Knob4>0.9</Knob4><!--", tail = "--></Root>";
        return RawHostState (head + std::string (stateBytes - 9 - head.size() - tail.size(), ' ') + tail);
    };
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        bool taken;
    } cases[] = {
        { "cut in a closing tag", RawHostState ("<Root><Knob0>0.9</Knob0"), false },
        { "root left open", RawHostState ("<Root><Knob0>0.9</Knob0><Knob4>0.9</Knob4>"), false },
        { "closed under another name", RawHostState ("<Root><Knob0>0.9</Knob4><Knob4>0.9</Knob4></Root>"), false },
        { "64 KiB", padded (64 * 1024), true },
        { "a byte over 64 KiB", padded (64 * 1024 + 1), false },
        { "50 MB", padded (50'000'000), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Restore (KnobState ({ "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" }));
        Restore (c.state);
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ (Knob (i), c.taken && (i == 0 || i == 4) ? 0.9f : 0.5f) << i;
    }
}

TEST_F (Processor, ReadsAWindows1252ByteInAState)
{
    Restore (RawHostState ("<Root><Knob0>0.3</Knob0><Note>K\xf6rper</Note></Root>"));
    EXPECT_FLOAT_EQ (Knob (0), 0.3f);
}

TEST_F (Processor, KeepsItsWidgetsAcrossEditors)
{
    for (int round = 0; round < 2; ++round)
    {
        onMessageThread ([&] {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
            EXPECT_TRUE (processor->IsEditorOpen());
        });
        EXPECT_FALSE (processor->IsEditorOpen());
    }
    onMessageThread ([&] {
        EXPECT_NE (processor->GetKnob (0), nullptr);
        EXPECT_EQ (processor->GetLampButton().GetState(), 0);
    });
}

TEST_F (Processor, PassesAudioThroughUntouched)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (i % 2, i, (float) i / 64.0f);
    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 64 * sizeof (float)), 0);
}

#if JUCE_LINUX
namespace
{
/** What this process has of child processes: the CPU time of those it has waited for,
    and those still there (running or not yet waited for). */
struct ChildTrace
{
    double waitedForCpuMs = 0.0;
    int present = 0;

    static ChildTrace Now()
    {
        rusage usage {};
        getrusage (RUSAGE_CHILDREN, &usage);
        const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
        ChildTrace trace { ms (usage.ru_utime) + ms (usage.ru_stime), 0 };
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            trace.present += juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), true).size();
        return trace;
    }

    bool StartedOneSince (const ChildTrace& before) const
    {
        return waitedForCpuMs > before.waitedForCpuMs || present > before.present;
    }
};

/** The Unix-domain sockets this process has open. The processor uses none; JUCE's Desktop
    opens one to the display server when it is made. */
int UnixSocketsOpen()
{
    std::set<std::string> unixInodes;
    std::ifstream table ("/proc/net/unix");
    std::string line;
    std::getline (table, line); // the header
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string field;
        for (int i = 0; i < 7 && fields >> field; ++i)
            if (i == 6)
                unixInodes.insert (field);
    }
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        std::error_code error;
        const auto target = std::filesystem::read_symlink (fd.path(), error).string();
        if (target.rfind ("socket:[", 0) == 0 && unixInodes.count (target.substr (8, target.size() - 9)) > 0)
            ++count;
    }
    return count;
}
} // namespace

// JUCE's Desktop (which the first slider makes) starts "gsettings" on Linux to read the
// desktop settings: a host loading a session of many instances must not fork once per
// instance. The knob values live without sliders until an editor needs them. Every test
// runs in a process of its own (ctest), so the first slider here is the process's first.
TEST (ProcessorWithoutEditor, StartsNoChildProcessAndItsKnobSlidersStartAtTheValuesSetMeanwhile)
{
    const auto before = ChildTrace::Now();
    const auto socketsBefore = UnixSocketsOpen();
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    onMessageThread ([&] {
        processor = std::make_unique<KlangwolkendeckeProcessor>();
        processor->Tick();
        const auto state = KnobState ({ "0.3", "0.456", "1.7" });
        processor->setStateInformation (state.getData(), (int) state.getSize());
        processor->setParameter (3, 0.25f);
        processor->Tick();
    });
    EXPECT_FALSE (ChildTrace::Now().StartedOneSince (before));
    EXPECT_EQ (UnixSocketsOpen(), socketsBefore) << "no Desktop, no display connection";

    onMessageThread ([&] {
        // As they were set, clamped to their range, as the sliders would have kept them.
        const float expected[] = { 0.3f, 0.456f, 1.0f, 0.25f };
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_FLOAT_EQ (processor->getParameter (i), expected[i]);
            EXPECT_FLOAT_EQ ((float) processor->GetKnob (i)->getValue(), expected[i]);
        }
    });
    // The first slider made the Desktop, and with it the display connection (the tests'
    // display runs a settings daemon, so JUCE asks it instead of starting "gsettings").
    EXPECT_GT (UnixSocketsOpen(), socketsBefore);
    onMessageThread ([&] { processor.reset(); });
}
#endif
