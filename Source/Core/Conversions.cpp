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
size_t SkipWhiteSpace (const std::string& text)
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

std::optional<int> ReadLeadingInt (const std::string& text)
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
    const auto size = (int) std::min (bytes.size(), (size_t) std::numeric_limits<int>::max());
    return juce::String::createStringFromData (bytes.data(), size);
}
