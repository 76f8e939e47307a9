#include "Core/XmlText.h"

#include <gtest/gtest.h>

TEST (XmlText, RefusesWhatJucesParserCannotRead)
{
    const struct
    {
        const char* bytes;
        bool parsable;
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Root><Knob0>0.5</Knob0></Root>", true },
        { "<?xml version=\"1.0\"?><!-- <?x?> --><?other?><Root/>", true }, // before the document element
        { "<Root><Knob0>0.5</Knob0><?x?>text</Root>", false },
        { "<?xml version=\"1.0\"?><Root><?x?></Root>", false },
        { "<Root><Knob0>0.5&#x", false },
        { "<Root><Knob0>0.5&#X3a", false },
        { "<Root><Knob0>&#x30;.5</Knob0></Root>", true },
        { "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"<b>&#x\">]><Root>&a;</Root>", false },
        { "no document", true },
        // Deeper than the root and its children, or tags this product never writes.
        { "<Root><Knob0>0.5</Knob0><Knob1/><Knob2 /></Root>", true },
        { "<Root><Knob0><a>0.5</a></Knob0></Root>", false },
        { "<Root><Knob0></Knob0><a><b/></a></Root>", false },
        { "<Root><!-- <a><b><c> --><![CDATA[<a><b><c>]]><Knob0>1</Knob0></Root>", true },
        { "</x></x><Root><Knob0><a>1</a></Knob0></Root>", false }, // stray closes make no room
        { "<Root><Knob0 a=\"/>\"><b>", false },                    // a quote hides where a tag ends
        { "<Root><Knob0 <!-- /> -->>", false },
        { "<Root><Knob0>x < <b>", false }, // "< " may open an element too
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        const auto text = XmlTextFromBytes (c.bytes);
        ASSERT_EQ (text.has_value(), c.parsable);
        EXPECT_EQ (text.value_or (c.bytes), c.bytes);
    }
}

TEST (XmlText, RefusesADocumentThatIsNotWhole)
{
    // JUCE's parser takes each of these as far as it goes.
    const struct
    {
        const char* bytes;
        bool whole;
    } cases[] = {
        { "<Root><Knob0>0.25</Knob0", false },
        { "<Root><Knob0>0.25</Knob0>", false },
        { "<Root><Knob0>0.25", false },
        { "<Root><Knob0>0.25</Knob1></Root>", false },
        { "<Root><Knob0>0.25</Knob0></Root2>", false },
        { "<Root><!-- </Root>", false },
        { "<Root><![CDATA[</Root>", false },
        { "<Root><Knob0>0.25</Knob0 ></Root >", true },
        { "<Root><Knob0>0.25</Knob0></Root>\n<junk", true }, // nothing after the document is read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (XmlTextFromBytes (c.bytes).has_value(), c.whole);
    }
}

TEST (XmlText, RefusesDeepDocumentsInTimeLinearInTheirLength)
{
    // Deep enough to overflow any reading thread's stack in JUCE's parser.
    std::string deep = "<Root>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    EXPECT_FALSE (XmlTextFromBytes (deep).has_value());

    // Wide is fine: as many knob elements as the text holds.
    std::string wide = "<Root>";
    for (int i = 0; i < 200000; ++i)
        wide += "<Knob0>0.5</Knob0>";
    EXPECT_TRUE (XmlTextFromBytes (wide + "</Root>").has_value());
}
