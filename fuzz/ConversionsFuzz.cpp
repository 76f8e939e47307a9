// The number readers that every file, state and device answer goes through.
#include "FuzzSupport.h"

#include "Core/Conversions.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace
{
// StringToInt reads as a standard input stream does, with the nearest limit beyond the range.
int StreamInt (const std::string& text)
{
    std::istringstream stream (text);
    stream.imbue (std::locale::classic());
    int value = 0;
    stream >> value;
    return value;
}

// StringToFloat reads the decimal number strtof reads, in the classic locale. It
// takes no hexadecimal, "inf" or "nan" text (0 then), and keeps overflows finite.
void CheckFloat (const std::string& text)
{
    const auto value = StringToFloat (text);
    Fuzz::Require (std::isfinite (value), "StringToFloat never gives an infinite or NaN value");

    static const auto classic = newlocale (LC_ALL_MASK, "C", locale_t {});
    char* end = nullptr;
    auto expected = strtof_l (text.c_str(), &end, classic);

    // Past white space and signs: a digit, or a full stop and a digit; no hexadecimal prefix.
    const auto start = text.find_first_not_of (" \t\n\v\f\r+-");
    const auto at = [&] (size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const bool decimal = start != std::string::npos
                         && (isDigit (at (start)) || (at (start) == '.' && isDigit (at (start + 1))))
                         && ! (at (start) == '0' && (at (start + 1) == 'x' || at (start + 1) == 'X'));
    if (! decimal)
        return;

    if (std::isinf (expected))
        expected = std::copysign (FLT_MAX, expected);
    Fuzz::Require (value == expected, "StringToFloat reads what strtof reads");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = Fuzz::Text (data, size);
    Fuzz::Require (StringToInt (text) == StreamInt (text), "StringToInt reads what an input stream reads");

    CheckFloat (text);
    return 0;
}
