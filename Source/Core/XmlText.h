#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/** How deep elements of a document this product reads may nest: the root and
    its children. */
constexpr int maximumXmlDepth = 2;

/** Outside bytes (a host's state, a preset file) as the text of an XML document
    for juce::XmlDocument, decoded as TextFromBytes does. Nothing when the text
    must not reach JUCE's parser, which loops forever on a processing instruction
    ("<?...?>") inside an element that text follows, and reads past the end of a
    text, or of an entity that a document type declares, that ends inside a
    hexadecimal character reference ("&#x4"); nor when elements nest deeper than
    maximumXmlDepth (the parser calls itself per level and overflows the stack of
    the thread that reads) or a tag holds quotes or a "<"; nor when the document
    is not whole (cut short inside a tag, a comment or an element, or an element
    closed under another name), which JUCE's parser takes as far as it goes. No
    document this product writes holds any of them, so such a text counts as
    damaged. Any thread; the time taken grows with the text's length only. */
std::optional<juce::String> XmlTextFromBytes (std::string_view bytes);
