#include "XmlText.h"

#include "Conversions.h"

#include <vector>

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

// The name a start or closing tag gives: up to the first blank or "/".
std::string_view TagName (std::string_view tag)
{
    return tag.substr (0, tag.find_first_of (" \t\r\n/"));
}

// True when the document holds an element deeper than maximumXmlDepth, a tag
// that holds a quote or a "<", or when it is not whole: a tag, comment, CDATA
// section or instruction the text ends inside, an element never closed, or a
// closing tag that names another element than the one it closes. JUCE's parser
// reads an element's children by calling itself, one stack frame pair per
// level, so a deep document overflows any thread's stack long before the text
// is large; and it takes a document cut short as far as it goes. This counts
// every "<" that may open an element (a start tag not closed by "/>" holds the
// level) and every "</" that closes one, as JUCE reads them, up to where the
// document element ends, where JUCE stops reading. Tags with quotes
// (attributes) or a nested "<" are refused outright: no document of this
// product has any, and without them where a tag ends is certain. The text ends
// at its first zero character, as it does for JUCE.
bool TooDeepOddlyShapedOrCut (const char* utf8)
{
    const std::string_view text (utf8);
    std::vector<std::string_view> open;
    for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at))
    {
        const auto rest = text.substr (at);
        if (rest.rfind ("<!--", 0) == 0)
            at = SkipTo (text, at + 4, "-->");
        else if (rest.rfind ("<![CDATA[", 0) == 0)
            at = SkipTo (text, at + 9, "]]>");
        else if (rest.rfind ("<?", 0) == 0)
            at = SkipTo (text, at + 2, "?>");
        else
        {
            const auto end = text.find ('>', at + 1);
            if (end == std::string_view::npos)
                return true;
            const auto tag = text.substr (at + 1, end - at - 1);
            if (tag.find_first_of ("<\"'") != std::string_view::npos)
                return true;
            if (tag.rfind ("/", 0) == 0)
            {
                if (open.empty() || TagName (tag.substr (1)) != open.back())
                    return true;
                open.pop_back();
            }
            else if (open.size() + 1 > (size_t) maximumXmlDepth)
                return true;
            else if (tag.empty() || tag.back() != '/')
                open.push_back (TagName (tag));
            else if (open.empty())
                return false; // "<Root/>": the whole document
            at = end + 1;
            if (open.empty())
                return false;
        }
        if (at == std::string_view::npos)
            return true;
    }
    return ! open.empty();
}
} // namespace

std::optional<juce::String> XmlTextFromBytes (std::string_view bytes)
{
    auto text = TextFromBytes (bytes);
    if (HasInstructionInsideElement (text) || EndsInHexReference (text) || text.contains ("<!DOCTYPE")
        || TooDeepOddlyShapedOrCut (text.toRawUTF8()))
        return std::nullopt;
    return text;
}
