#include "Conversions.h"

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

    double value = 0.0;
    const auto result = std::from_chars (text.data() + i, text.data() + text.size(), value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value untouched here: tell overflow from underflow by the exponent's sign.
        const auto exponent = text.find_first_of ("eE", i);
        const bool underflow = exponent != std::string::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
        value = underflow ? 0.0 : std::numeric_limits<double>::max();
    }
    else if (result.ec != std::errc())
    {
        return std::nullopt;
    }

    constexpr auto floatMax = (double) std::numeric_limits<float>::max();
    value = std::min (value, floatMax);
    return (float) (negative ? -value : value);
}
