#include "Core/XmlText.h"

#include <gtest/gtest.h>

TEST (XmlText, RefusesWhatJucesParserCannotRead)
{
    const struct { const char* bytes; bool parsable; } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Root><Knob0>0.5</Knob0></Root>", true },
        { "<?xml version=\"1.0\"?><!-- <?x?> --><?other?><Root/>", true }, // before the document element
        { "<Root><Knob0>0.5</Knob0><?x?>text</Root>", false },
        { "<?xml version=\"1.0\"?><Root><?x?></Root>", false },
        { "<Root><Knob0>0.5&#x", false },
        { "<Root><Knob0>0.5&#X3a", false },
        { "<Root><Knob0>&#x30;.5</Knob0></Root>", true },
        { "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"<b>&#x\">]><Root>&a;</Root>", false },
        { "no document", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        const auto text = XmlTextFromBytes (c.bytes);
        ASSERT_EQ (text.has_value(), c.parsable);
        EXPECT_EQ (text.value_or (c.bytes), c.bytes);
    }
}
