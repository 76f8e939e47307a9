/*
 * Tests how the processor reads and writes preset files, on a fixture that gives each test a
 * processor. SetUp creates a Presets folder under the user's documents. It also redirects each
 * replace question the processor would show into a list, so a test can answer the questions later,
 * in any order, by calling modalStateFinished itself. Save, Load, SetKnobs and Knob each run their
 * work on the message thread. Every test therefore drives the processor only from there and reads
 * the results after the call returns.
 */
#include "Plugin/PluginProcessor.h"

#include "Core/WriteLog.h"
#include "Platform/UserFolders.h"
#include "ProcessorFixture.h"
#include "UI/Knob.h"

#include <string_view>

// Holds the preset folder and the captured questions for one test; questions only grows, so the
// first save question is questions[0], the next questions[1], and so on.
class PresetFiles : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        folder = UserFolders::Documents().getChildFile ("Presets");
        folder.createDirectory();
        // The processor hands its question to askToReplace instead of opening a dialog; keeping
        // the callback lets a test answer after further saves or after the processor is gone.
        processor->askToReplace = [this] (std::unique_ptr<juce::ModalComponentManager::Callback> question) {
            questions.push_back (std::move (question));
        };
    }

    // Sets all six knobs, indices 0 to 5, to one value without sending notifications, matching the
    // six KnobN elements the save test expects.
    void SetKnobs (float value)
    {
        onMessageThread ([&] {
            for (int i = 0; i < 6; ++i)
                processor->SetKnobSlider (i, value, juce::dontSendNotification);
        });
    }

    // Straight to the writer: a request flag would race with the processor's own timer.
    int Save (const juce::File& file)
    {
        return onMessageThreadResult ([&] {
            Data().presetSavePath.Set (file.getFullPathName());
            // Returns the processor's result code, which the tests compare with presetSaved,
            // presetQuestionAsked or presetNotWritten.
            return processor->SafeCustomPreset();
        });
    }

    void Load (std::string_view bytes)
    {
        const auto file = folder.getChildFile ("load.fxb");
        // JUCE's FileOutputStream appends to an existing file, so deleting first makes the file
        // hold exactly these bytes.
        file.deleteFile();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load reads it.
        juce::FileOutputStream (file).write (bytes.data(), bytes.size());
        onMessageThread ([&] { processor->LoadCustomPreset (file.getFullPathName().toStdString()); });
    }

    float Knob (int index)
    {
        return onMessageThreadResult ([&] { return (float) processor->GetKnob (index)->getValue(); });
    }

    juce::File folder;
    std::vector<std::unique_ptr<juce::ModalComponentManager::Callback>> questions;
};

TEST_F (PresetFiles, WritesTenLinesOfXml)
{
    SetKnobs (0.5f);
    const auto file = folder.getChildFile ("new.fxb");
    EXPECT_EQ (Save (file), KlangwolkendeckeProcessor::presetSaved);
    EXPECT_TRUE (Data().presetWritten.Take());
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Root>\r\n"
               "  <Knob0>0.5</Knob0>\r\n  <Knob1>0.5</Knob1>\r\n  <Knob2>0.5</Knob2>\r\n"
               "  <Knob3>0.5</Knob3>\r\n  <Knob4>0.5</Knob4>\r\n  <Knob5>0.5</Knob5>\r\n</Root>\r\n");
}

TEST_F (PresetFiles, AsksBeforeReplacingAndWritesTheFileItAskedAbout)
{
    const auto first = folder.getChildFile ("first.fxb");
    const auto second = folder.getChildFile ("second.fxb");
    first.replaceWithText ("old");
    second.replaceWithText ("other");

    SetKnobs (0.2f);
    // first already exists, so saving only asks and returns presetQuestionAsked; the file keeps
    // "old" until the question is answered.
    EXPECT_EQ (Save (first), KlangwolkendeckeProcessor::presetQuestionAsked);
    EXPECT_TRUE (Data().presetWritten.Take()); // the page refreshes while the question is open
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (first.loadFileAsString(), "old");

    // A later save request must not redirect the pending answer.
    Save (second);
    // The knobs move after the question was asked, so the answer must write the values current
    // when it arrives, 0.7, not those at save time.
    SetKnobs (0.7f);
    // Answer 1 accepts the replacement: first gets the 0.7 values, and second is untouched
    // although its question was asked later.
    onMessageThread ([&] { questions[0]->modalStateFinished (1); });
    EXPECT_TRUE (first.loadFileAsString().contains ("<Knob0>0.7</Knob0>"));
    EXPECT_EQ (second.loadFileAsString(), "other");

    // Answer 0 declines, so second keeps its text.
    onMessageThread ([&] { questions[1]->modalStateFinished (0); });
    EXPECT_EQ (second.loadFileAsString(), "other");

    // Saving first again with unchanged knobs and accepting must produce a file of the same size.
    const auto size = first.getSize();
    Save (first);
    onMessageThread ([&] { questions[2]->modalStateFinished (1); });
    EXPECT_EQ (first.getSize(), size);
}

// The captured question outlives the processor; accepting it after the reset must leave the file
// as it was.
TEST_F (PresetFiles, AnswerAfterTheProcessorIsGoneWritesNothing)
{
    const auto file = folder.getChildFile ("kept.fxb");
    file.replaceWithText ("old");
    Save (file);
    onMessageThread ([&] { processor.reset(); });
    onMessageThread ([&] { questions[0]->modalStateFinished (1); });
    EXPECT_EQ (file.loadFileAsString(), "old");
}

TEST_F (PresetFiles, ReportsAPresetItCouldNotWrite)
{
    // A path inside a folder that does not exist cannot be written, and neither can the folder
    // itself; the failure must not raise presetWritten.
    const auto inMissingFolder = folder.getChildFile ("missing/preset.fxb");
    EXPECT_EQ (Save (inMissingFolder), KlangwolkendeckeProcessor::presetNotWritten);
    EXPECT_FALSE (Data().presetWritten.IsSet());
    EXPECT_EQ (Save (folder), KlangwolkendeckeProcessor::presetNotWritten);
}

TEST_F (PresetFiles, LoadsKnobsAndAutoGain)
{
    Load ("<?xml version=\"1.0\"?>\r\n<Root><Knob0>0.25</Knob0><Knob3>1.5</Knob3><AutoGain>1</AutoGain><Deactivate>1</Deactivate></Root>");
    EXPECT_FLOAT_EQ (Knob (0), 0.25f);
    // Knob3 in the file is 1.5: the knob reports 1.0 while knobValue keeps 1.5. Deactivate in the
    // file is ignored, and AutoGain sets autoGain and raises autoGainChanged.
    EXPECT_FLOAT_EQ (Knob (3), 1.0f);
    EXPECT_FLOAT_EQ (Data().knobValue[3], 1.5f);
    EXPECT_TRUE (Data().autoGainChanged.Take());
    EXPECT_TRUE (Data().autoGain);
    EXPECT_FALSE (Data().deactivate);
}

TEST_F (PresetFiles, ChangesNothingForFilesThatAreNoPreset)
{
    SetKnobs (0.5f);
    const char* cases[] = {
        "<Root><Knob0>0.1</Knob0></Root>",           // the document must not start at the first character
        "x<Root><Knob0>0.1</Knob0>",                 // truncated before the root closes
        "x<Root><Knob0>0.1</Knob0><?x?>text</Root>", // an instruction inside: no preset of ours
        "x<Root><Knob0>0.1</Knob0>&#x",
        "no preset at all",
        "",
    };
    // Each case breaks one rule of a preset file, so every load must leave Knob0 at 0.5.
    for (const auto* text : cases)
    {
        SCOPED_TRACE (text);
        Load (text);
        EXPECT_FLOAT_EQ (Knob (0), 0.5f);
    }
    // A directory path and an empty path are refused the same way.
    onMessageThread ([&] { processor->LoadCustomPreset (folder.getFullPathName().toStdString()); });
    onMessageThread ([&] { processor->LoadCustomPreset (""); });
    EXPECT_FLOAT_EQ (Knob (0), 0.5f);
}

TEST_F (PresetFiles, RefusesDeeplyNestedFilesAndLogsThem)
{
    // A shared file that would overflow the reading thread's stack in the XML parser.
    SetKnobs (0.5f);
    // A valid start followed by 100000 unclosed elements; the load must refuse it, keep the knobs
    // and write "Preset refused" to the log.
    std::string deep = "x<Root><Knob0>0.1</Knob0>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    Load (deep);
    EXPECT_FLOAT_EQ (Knob (0), 0.5f);
    // The log file is named by LogFileName and lives in the plug-in's folder under local
    // application data.
    const auto log = UserFolders::LocalAppData().getChildFile ("Brenkow Tonwerkstatt/Klangwolkendecke").getChildFile (juce::String (LogFileName()));
    EXPECT_TRUE (log.loadFileAsString().contains ("Preset refused")) << log.loadFileAsString();
}

TEST_F (PresetFiles, ReadsFilesThatAreNotUtf8)
{
    SetKnobs (0.5f);
    const char* damaged[] = {
        "\xf6\xfd",                             // a character cut off at the end of the file
        "x<Root><Knob0>0.1</Knob0><Note>K\xf6", // the same inside the document
    };
    // Both damaged cases are refused and leave Knob0 at 0.5.
    for (const auto* bytes : damaged)
    {
        SCOPED_TRACE (bytes);
        Load (bytes);
        EXPECT_FLOAT_EQ (Knob (0), 0.5f);
    }

    // A Windows-1252 byte (an older editor's "\xf6") does not keep the knobs from loading.
    Load ("x<Root><Knob0>0.25</Knob0><Note>K\xf6rper</Note></Root>");
    EXPECT_FLOAT_EQ (Knob (0), 0.25f);
}

// setStateInformation leaves a restore pending; loading a preset whose Knob1 is out of range (13)
// or empty must cancel that pending restore.
TEST_F (PresetFiles, CancelsAPendingFullSendOnDamagedValues)
{
    const char* cases[] = { "<Knob1>13</Knob1>", "<Knob1></Knob1>" };
    for (const auto* element : cases)
    {
        SCOPED_TRACE (element);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Root><Knob0>0.3</Knob0></Root>"), state);
        onMessageThread ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
        ASSERT_TRUE (processor->IsRestorePending());

        // A single newline before <Root> gives the one leading character these presets start with.
        Load (std::string ("\n<Root>") + element + "</Root>");
        EXPECT_FALSE (processor->IsRestorePending());
    }
}
