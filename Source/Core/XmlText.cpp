#include "XmlText.h"

#include "Conversions.h"

#include <algorithm>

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

// Where the part that JUCE's parser skips over ends (a comment, a CDATA
// section, a processing instruction, a closing tag), or npos when the text ends
// first.
size_t SkipTo (std::string_view text, size_t from, std::string_view end)
{
    const auto found = text.find (end, from);
    return found == std::string_view::npos ? found : found + end.size();
}

// True when the document holds an element deeper than maximumXmlDepth, or a tag
// that holds a quote or a "<". JUCE's parser reads an element's children by
// calling itself, one stack frame pair per level, so a deep document overflows
// any thread's stack long before the text is large. This counts every "<" that
// may open an element (a start tag not closed by "/>" holds the level) and every
// "</" that closes one, as JUCE reads them; at worst it counts too deep, never too
// shallow. Tags with quotes (attributes) or a nested "<" are refused outright:
// no document of this product has any, and without them where a tag ends is
// certain. The text ends at its first zero character, as it does for JUCE.
bool TooDeepOrOddlyShaped (const char* utf8)
{
    const std::string_view text (utf8);
    int depth = 0;
    for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at))
    {
        const auto rest = text.substr (at);
        if (rest.rfind ("<!--", 0) == 0)
            at = SkipTo (text, at + 4, "-->");
        else if (rest.rfind ("<![CDATA[", 0) == 0)
            at = SkipTo (text, at + 9, "]]>");
        else if (rest.rfind ("<?", 0) == 0)
            at = SkipTo (text, at + 2, "?>");
        else if (rest.rfind ("</", 0) == 0)
        {
            depth = std::max (0, depth - 1);
            at = SkipTo (text, at + 2, ">");
        }
        else
        {
            const auto end = text.find ('>', at + 1);
            if (end == std::string_view::npos)
                return false; // an unfinished tag opens nothing
            const auto tag = text.substr (at + 1, end - at - 1);
            if (tag.find_first_of ("<\"'") != std::string_view::npos)
                return true;
            if (depth + 1 > maximumXmlDepth)
                return true;
            if (tag.empty() || tag.back() != '/')
                ++depth;
            at = end + 1;
        }
    }
    return false;
}
} // namespace

std::optional<juce::String> XmlTextFromBytes (std::string_view bytes)
{
    auto text = TextFromBytes (bytes);
    if (HasInstructionInsideElement (text) || EndsInHexReference (text) || text.contains ("<!DOCTYPE")
        || TooDeepOrOddlyShaped (text.toRawUTF8()))
        return std::nullopt;
    return text;
}
