#include "DeviceReportParser.h"

#include "Core/Conversions.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace
{
constexpr int valuesPerRow = 5;
constexpr auto none = std::string_view::npos;

// The parser works on what is left of the text: each step drops what it read.
// A step that wants more than is left drops what is there.
void Drop (std::string_view& text, size_t count)
{
    text.remove_prefix (std::min (count, text.size()));
}

int ReadInt (std::string_view text)
{
    return ReadLeadingInt (text).value_or (0);
}

// One row value: the token before the next ",", then the token, the comma and
// the separator after it are dropped (one character when no comma is left).
int TakeRowValue (std::string_view& text)
{
    const auto comma = text.find (',');
    const auto value = ReadInt (text.substr (0, comma));
    Drop (text, comma == none ? 1 : comma + 2);
    return value;
}

// One level pair "a,b]" with the two separator characters after it.
std::pair<int, int> TakeLevelPair (std::string_view& text)
{
    const auto comma = text.find (',');
    const auto a = ReadInt (text.substr (0, comma));
    const auto b = comma == none ? 0 : ReadInt (text.substr (comma + 1, text.find (']', comma + 1) - comma - 1));
    const auto close = text.find (']');
    Drop (text, close == none ? 2 : close + 3);
    return { a, b };
}

// Everything before the first "{", then the quoted name and one separator.
void DropPrefixAndName (std::string_view& text)
{
    const auto brace = text.find ('{');
    Drop (text, brace);

    const auto firstQuote = text.find ('"');
    const auto secondQuote = firstQuote == none ? none : text.find ('"', firstQuote + 1);
    Drop (text, secondQuote == none ? text.size() : secondQuote + 1);
    Drop (text, firstQuote);
}
} // namespace

namespace DeviceReportParser
{
Report Parse (const std::string& whole)
{
    Report report;
    std::string_view text (whole);

    DropPrefixAndName (text);
    const auto rowsStart = text.find ("[[");
    if (rowsStart <= 1)
        Drop (text, rowsStart + 2);

    for (size_t row = 0; row < (size_t) reportedRows; ++row)
        for (size_t field = 0; field < (size_t) valuesPerRow; ++field)
            report.rows[row][field] = (float) TakeRowValue (text);

    const auto levelsStart = text.find ("[[");
    Drop (text, levelsStart == none ? 1 : levelsStart + 2);

    // In float32 and in this order: each sample / 1000 * 70, summed, times 1/64.
    float sum1 = 0.0f, sum2 = 0.0f;
    for (int pair = 0; pair < levelPairs; ++pair)
    {
        const auto [a, b] = TakeLevelPair (text);
        sum1 += (float) a / 1000.0f * 70.0f;
        sum2 += (float) b / 1000.0f * 70.0f;
    }
    report.level1 = sum1 * (1.0f / 64.0f);
    report.level2 = sum2 * (1.0f / 64.0f);
    return report;
}
} // namespace DeviceReportParser
