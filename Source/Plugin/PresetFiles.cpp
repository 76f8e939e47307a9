// Preset files: writing (with the replace question) and loading.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Core/WriteLog.h"
#include "Core/XmlText.h"
#include "Platform/FileSystem.h"
#include "UI/MessageBoxes.h"

#include <string_view>

namespace
{
juce::XmlElement::TextFormat PresetFormat()
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 5000;
    format.newLineChars = "\r\n";
    return format;
}
} // namespace

/** The answer to "Preset already exists": on "Ok" it writes the knob values of
    that moment to the file the question was asked about. Does nothing once its
    processor is gone. Message thread. */
struct KlangwolkendeckeProcessor::ReplaceQuestion : juce::ModalComponentManager::Callback
{
    ReplaceQuestion (std::weak_ptr<KlangwolkendeckeProcessor*> processorToWriteFor, juce::File fileToReplace)
        : processor (std::move (processorToWriteFor)),
          file (std::move (fileToReplace))
    {
    }

    void modalStateFinished (int result) override
    {
        const auto alive = processor.lock();
        if (result != 1 || alive == nullptr)
            return;

        (*alive)->WritePresetFile (file);
    }

    std::weak_ptr<KlangwolkendeckeProcessor*> processor;
    juce::File file;
};

bool KlangwolkendeckeProcessor::WritePresetFile (const juce::File& file)
{
    // Never in place of a folder nor without a name (both refused by the rewrite); an earlier
    // preset of that name stays whole until the new one is completely on the disk.
    const auto text = KnobValuesAsXml()->toString (PresetFormat());
    const auto written = FileSystem::ReplaceContent (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (written.result == FileSystem::Result::done)
        return true;

    WriteLog (120, "Could not write the preset " + file.getFullPathName() + ": " + written.reason, "PresetFiles", __LINE__, profile->productName);
    return false;
}

int KlangwolkendeckeProcessor::SafeCustomPreset()
{
    CreateKnobsAndParameters();
    const auto path = globalData->presetSavePath.Get();
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (file.existsAsFile())
    {
        auto question = std::make_unique<ReplaceQuestion> (aliveToken, file);
        if (askToReplace)
            askToReplace (std::move (question));
        else
            globalData->messageBoxes->ShowOkCancel (juce::MessageBoxIconType::NoIcon,
                                                    "Preset already exists",
                                                    "This Preset already exists. Do you want to replace it?",
                                                    "Ok",
                                                    "Cancel",
                                                    [answer = std::shared_ptr<ReplaceQuestion> (std::move (question))] (int result) {
                                                        answer->modalStateFinished (result);
                                                    });
        // The preset page refreshes its list at once, while the question is still open.
        globalData->presetWritten.Raise();
        return presetQuestionAsked;
    }

    if (! WritePresetFile (file))
        return presetNotWritten;

    globalData->presetWritten.Raise();
    return presetSaved;
}

void KlangwolkendeckeProcessor::LoadCustomPreset (const std::string& path)
{
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (! file.existsAsFile())
        return;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() < 2)
        return;

    // The document starts at the first "<Root>" after the first byte, which
    // skips the XML declaration. Searched in the bytes: a file need not hold
    // valid UTF-8, and juce::String must never be given anything else.
    const std::string_view bytes (static_cast<const char*> (data.getData()), data.getSize());
    const auto start = bytes.find ("<Root>", 1);
    if (start == std::string_view::npos)
        return;

    // A damaged document changes nothing, not even the knobs before the damage.
    const auto text = XmlTextFromBytes (bytes.substr (start));
    if (! text)
    {
        WriteLog (122, "Preset refused: not a document of this plug-in " + file.getFullPathName(), "PresetFiles", __LINE__, profile->productName);
        return;
    }

    juce::XmlDocument document (*text);
    const auto root = document.getDocumentElement();
    if (root == nullptr || document.getLastParseError().isNotEmpty())
        return;

    CreateKnobsAndParameters();
    if (! ApplyKnobElements (*root, true))
        restorePending = false;
}
