/*
 * Tests the conversions between numbers, text and outside bytes. IntToString and FloatToString
 * must write the classic locale's form whatever the global locale is. StringToInt and
 * StringToFloat read only a leading number, and a value past the type's range is clamped or
 * becomes zero, never non-finite. TextFromBytes keeps valid UTF-8 and takes any other bytes one by
 * one. Each test walks a table of cases under SCOPED_TRACE, so a failure names its input.
 */
#include "Core/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <string_view>

TEST (Conversions, WriteNumbersInTheClassicFormat)
{
    EXPECT_EQ (IntToString (2147483647), "2147483647");
    // Writing INT_MIN as -2147483647 - 1 avoids a literal that does not fit in int, and checks
    // that the sign is written when negating the value would overflow.
    EXPECT_EQ (IntToString (-2147483647 - 1), "-2147483648");
    EXPECT_EQ (IntToString (0), "0");

    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        { 0.1f, "0.1" },
        { 0.5f, "0.5" },
        { 1.0f, "1" },
        { 2.0f, "2" },
        { 1234567.0f, "1.23457e+06" },
        { 0.00001f, "1e-05" },
        { -0.25f, "-0.25" },
    };
    // The expected texts are what printf's %g writes: six significant digits, no trailing zeros,
    // and exponent form for 1234567 and 0.00001.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (FloatToString (c.value), c.text);
    }
}

TEST (Conversions, ReadTheLeadingInteger)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        { "60", 60 },
        { " 60", 60 },
        { "60;", 60 },
        { "60fps", 60 },
        { "-5", -5 },
        { "+7", 7 },
        { "abc", 0 },
        { "", 0 },
        { "-", 0 },
        { "99999999999", 2147483647 },
        { "-99999999999", -2147483647 - 1 },
    };
    // Leading spaces are skipped and reading stops at the first non-digit ("60fps" gives 60). No
    // digits gives 0, including a lone "-". Values past int's range are clamped to its limits
    // ("99999999999" gives 2147483647) rather than wrapped.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (StringToInt (c.text), c.value);
    }
}

TEST (Conversions, ReadTheLeadingDecimalNumber)
{
    const float floatMax = std::numeric_limits<float>::max();
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        { "0.5", 0.5f },
        { " 0.5", 0.5f },
        { "0.5;", 0.5f },
        { "1e2", 100.0f },
        { "-2.5x", -2.5f },
        { ".25", 0.25f },
        { "", 0.0f },
        { "abc", 0.0f },
        { "nan", 0.0f },
        { "inf", 0.0f },
        { "-", 0.0f },
        { "1e999", floatMax },
        { "-1e999", -floatMax },
        { "1e39", floatMax },
        { "1e-999", 0.0f },
    };
    // "nan" and "inf" read as 0, and exponents past float's range clamp to its max or underflow to
    // 0, so the isfinite check holds for every case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = StringToFloat (c.text);
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_FLOAT_EQ (value, c.value);
    }
}

TEST (Conversions, TellTooLargeFromTooSmallByTheNumbersSize)
{
    const float floatMax = std::numeric_limits<float>::max();
    // 400 zeros push the value outside float's range by the length of its digits alone. "0." +
    // zeros + "85" has no exponent but is about 8.5e-402, so it reads as 0. "1" + zeros + "e-1"
    // has a negative exponent but is about 1e399, so it reads as floatMax. In ";e-5" the semicolon
    // ends the number first.
    const std::string zeros (400, '0');
    const struct
    {
        std::string text;
        float value;
    } cases[] = {
        { "0." + zeros + "85", 0.0f },      // no exponent, yet far below the float range
        { "1" + zeros + "e-1", floatMax },  // a negative exponent, yet far above it
        { "1" + zeros + ";e-5", floatMax }, // an exponent sign after the number is no part of it
        { "-0.000" + zeros + "1e+2", -0.0f },
        { "1e-46", 0.0f },
        { "7e-46", 0.0f },
        { "3.40282357e38", floatMax },
        { "1e-45", 1.4e-45f }, // the smallest float is still read
    };
    for (const auto& c : cases)
    {
        // Traces longer than 20 characters are cut to their first 10 and last 8, so "1" + zeros +
        // "e-1" shows as "1000000000...00000e-1".
        SCOPED_TRACE (c.text.size() > 20 ? c.text.substr (0, 10) + "..." + c.text.substr (c.text.size() - 8) : c.text);
        // The comparison is exact, so rounding at the range's edges must land on that float. 7e-46
        // is just under half the smallest subnormal (about 1.4e-45) and rounds to 0. 1e-45 rounds
        // up to it. 3.40282357e38 lies within half a step of floatMax and rounds down to it.
        EXPECT_EQ (StringToFloat (c.text), c.value);
    }
}

TEST (Conversions, IgnoreTheUsersLocale)
{
    // A locale with a decimal comma must not change what the files hold.
    try
    {
        // If de_DE.UTF-8 is not installed, the constructor throws and the test runs under the
        // classic locale, where no decimal comma is exercised.
        std::locale::global (std::locale ("de_DE.UTF-8"));
    }
    catch (const std::runtime_error&)
    {
        std::locale::global (std::locale::classic());
    }
    EXPECT_EQ (FloatToString (0.5f), "0.5");
    EXPECT_FLOAT_EQ (StringToFloat ("0.5"), 0.5f);
    // Under a German locale 1234.5 could also gain a thousands separator, so this checks grouping
    // as well as the decimal point.
    EXPECT_EQ (FloatToString (1234.5f), "1234.5");
    // The global locale is reset so that later tests in the process do not run under it.
    std::locale::global (std::locale::classic());
}

TEST (Conversions, TakeOutsideBytesAsUtf8OrByteByByte)
{
    const struct
    {
        std::string_view bytes;
        juce::String text;
    } cases[] = {
        { "0.5", "0.5" },
        { "K\xc3\xb6rper", juce::CharPointer_UTF8 ("K\xc3\xb6rper") },
        { "K\xf6rper", juce::CharPointer_UTF8 ("K\xc3\xb6rper") },                         // Windows-1252
        { "\xf6\xfd", juce::CharPointer_UTF8 ("\xc3\xb6\xc3\xbd") },                       // cut off as UTF-8
        { "\xe0\x8b\xa0", juce::CharPointer_UTF8 ("\xc3\xa0\xe2\x80\xb9\xc2\xa0") },       // overlong
        { "\xed\xa0\x80", juce::CharPointer_UTF8 ("\xc3\xad\xc2\xa0\xe2\x82\xac") },       // a surrogate
        { std::string_view ("K\xc3\xb6\0\xff", 5), juce::CharPointer_UTF8 ("K\xc3\xb6") }, // a zero ends the text
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.bytes));
        // A string_view carries its length, so the case with an embedded zero holds 5 bytes and
        // shows that reading stops at the zero. Sequences that are not valid UTF-8 (cut off,
        // overlong, a surrogate) are taken one byte per character.
        EXPECT_EQ (TextFromBytes (c.bytes), c.text);
    }
}
