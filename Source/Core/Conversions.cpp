#include "Conversions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

std::string IntToString (int value)
{
    return std::to_string (value);
}

std::string FloatToString (float value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

namespace
{
size_t SkipWhiteSpace (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace ((unsigned char) text[i]))
        ++i;
    return i;
}

bool IsDigit (char c)
{
    return c >= '0' && c <= '9';
}

// UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF. JUCE's own check lets overlong forms through, and its strings
// then miscount their bytes and write past their end.
bool IsStrictUtf8 (std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[i];
        size_t extraBytes = 0;
        juce::juce_wchar character = lead, smallest = 0;
        if (lead >= 0xc0 && lead < 0xe0)
            extraBytes = 1, character = lead & 0x1f, smallest = 0x80;
        else if (lead >= 0xe0 && lead < 0xf0)
            extraBytes = 2, character = lead & 0x0f, smallest = 0x800;
        else if (lead >= 0xf0 && lead < 0xf8)
            extraBytes = 3, character = lead & 0x07, smallest = 0x10000;
        else if (lead >= 0x80)
            return false;

        if (bytes.size() - i <= extraBytes)
            return false;
        for (size_t k = 1; k <= extraBytes; ++k)
        {
            const auto next = (unsigned char) bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            character = (character << 6) | (next & 0x3f);
        }
        if (character < smallest || character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff))
            return false;
        i += extraBytes + 1;
    }
    return true;
}

// The character a byte stands for in Windows-1252 (the bytes 0x80 to 0x9f it
// leaves free stand for themselves).
juce::juce_wchar Windows1252Character (unsigned char byte)
{
    static constexpr juce::juce_wchar from0x80[] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178
    };
    return byte >= 0x80 && byte < 0xa0 ? from0x80[byte - 0x80] : (juce::juce_wchar) byte;
}

// Whether a decimal number (digits, an optional fraction and exponent) that lies
// beyond the float range is too large rather than too small: the power of ten of
// its first significant digit, exponent included, is positive.
bool IsTooLarge (std::string_view number)
{
    const auto integerDigits = std::min (number.find_first_not_of ("0123456789"), number.size());
    const auto mantissaEnd = std::min (number.find_first_of ("eE"), number.size());
    const auto firstSignificant = number.find_first_not_of ("0.");
    if (firstSignificant >= mantissaEnd)
        return false; // zero is never out of range

    const auto position = (long long) firstSignificant - (long long) integerDigits;
    const auto power = position < 0 ? -position - 1 : -position;
    const auto exponent = mantissaEnd < number.size() ? StringToInt (std::string (number.substr (mantissaEnd + 1))) : 0;
    return power + exponent > 0;
}
} // namespace

int StringToInt (std::string text)
{
    return ReadLeadingInt (text).value_or (0);
}

float StringToFloat (std::string text)
{
    return ReadLeadingFloat (text).value_or (0.0f);
}

std::optional<int> ReadLeadingInt (std::string_view text)
{
    auto i = SkipWhiteSpace (text);
    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    long long value = 0;
    bool anyDigit = false;

    for (; i < text.size() && IsDigit (text[i]); ++i)
    {
        anyDigit = true;
        if (value <= (long long) std::numeric_limits<int>::max() + 1)
            value = value * 10 + (text[i] - '0');
    }

    if (! anyDigit)
        return std::nullopt;

    if (negative)
        value = -value;

    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) value;
}

std::optional<float> ReadLeadingFloat (const std::string& text)
{
    auto i = SkipWhiteSpace (text);
    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // Only a plain decimal number counts; from_chars would also take "inf" and "nan".
    const bool startsWithNumber = i < text.size()
                                  && (IsDigit (text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit (text[i + 1])));
    if (! startsWithNumber)
        return std::nullopt;

    float value = 0.0f;
    const auto* number = text.data() + i;
    const auto result = std::from_chars (number, text.data() + text.size(), value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value untouched here.
        const std::string_view digits (number, (size_t) (result.ptr - number));
        value = IsTooLarge (digits) ? std::numeric_limits<float>::max() : 0.0f;
    }
    else if (result.ec != std::errc())
    {
        return std::nullopt;
    }

    return negative ? -value : value;
}

juce::String TextFromBytes (std::string_view bytes)
{
    bytes = bytes.substr (0, bytes.find ('\0')); // where every juce::String ends
    if (bytes.empty())
        return {};

    if (IsStrictUtf8 (bytes))
        return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));

    juce::String text;
    text.preallocateBytes (bytes.size() * 3);
    for (const auto byte : bytes)
        text += Windows1252Character ((unsigned char) byte);
    return text;
}
