#include "XmlText.h"

#include "Conversions.h"

namespace
{
// Where the document element starts: the first "<" that opens neither a
// declaration, a processing instruction, a comment nor a document type.
int DocumentElementStart (const juce::String& text)
{
    for (auto start = text.indexOfChar ('<'); start >= 0; start = text.indexOfChar (start + 1, '<'))
    {
        const auto next = text[start + 1];
        if (next != '?' && next != '!')
            return start;
    }
    return -1;
}

bool HasInstructionInsideElement (const juce::String& text)
{
    const auto elementStart = DocumentElementStart (text);
    return elementStart >= 0 && text.indexOf (elementStart, "<?") >= 0;
}

bool EndsInHexReference (const juce::String& text)
{
    const auto reference = text.lastIndexOfIgnoreCase ("&#x");
    return reference >= 0 && text.substring (reference + 3).containsOnly ("0123456789abcdefABCDEF");
}
} // namespace

std::optional<juce::String> XmlTextFromBytes (std::string_view bytes)
{
    auto text = TextFromBytes (bytes);
    if (HasInstructionInsideElement (text) || EndsInHexReference (text) || text.contains ("<!DOCTYPE"))
        return std::nullopt;
    return text;
}
