#include "DeviceReportParser.h"

#include "Core/Conversions.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int valuesPerRow = 5;

// The parser works on what is left of the text: each step drops what it read.
// A step that wants more than is left drops what is there.
void Drop (std::string& text, size_t count)
{
    text.erase (0, std::min (count, text.size()));
}

// One row value: the token before the next ",", then the token, the comma and
// the separator after it are dropped (one character when no comma is left).
int TakeRowValue (std::string& text)
{
    const auto comma = text.find (',');
    const auto value = StringToInt (text.substr (0, comma));
    Drop (text, comma == std::string::npos ? 1 : comma + 2);
    return value;
}

// One level pair "a,b]" with the two separator characters after it.
std::pair<int, int> TakeLevelPair (std::string& text)
{
    const auto comma = text.find (',');
    const auto a = StringToInt (text.substr (0, comma));
    const auto b = comma == std::string::npos ? 0 : StringToInt (text.substr (comma + 1));
    const auto close = text.find (']');
    Drop (text, close == std::string::npos ? 2 : close + 3);
    return { a, b };
}

// Everything before the first "{", then the quoted name and one separator.
void DropPrefixAndName (std::string& text)
{
    const auto brace = text.find ('{');
    Drop (text, brace);

    const auto firstQuote = text.find ('"');
    const auto secondQuote = firstQuote == std::string::npos ? std::string::npos : text.find ('"', firstQuote + 1);
    Drop (text, secondQuote == std::string::npos ? text.size() : secondQuote + 1);
    Drop (text, firstQuote);
}
} // namespace

namespace DeviceReportParser
{
Report Parse (std::string text)
{
    Report report;

    DropPrefixAndName (text);
    const auto rowsStart = text.find ("[[");
    if (rowsStart <= 1)
        Drop (text, rowsStart + 2);

    for (size_t row = 0; row < (size_t) reportedRows; ++row)
        for (size_t field = 0; field < (size_t) valuesPerRow; ++field)
            report.rows[row][field] = (float) TakeRowValue (text);

    const auto levelsStart = text.find ("[[");
    Drop (text, levelsStart == std::string::npos ? 1 : levelsStart + 2);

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
