/*
 * Builds every text the simulated device sends and reads the one path it parses. The builders
 * produce the HTTP answers (status line, headers and body), the report and "/info" bodies, the
 * "/dinfo" identity padded to a minimum size, the discovery reply and filler bytes for faults.
 * ParseKnobPath turns a "/knob?" path into id/value pairs. Every HTTP answer is assembled by
 * HttpAnswer, so its Content-Length is computed from the body actually sent, and no state is kept
 * between calls.
 */
#include "DeviceTexts.h"

#include <cmath>
#include <cstdlib>

namespace DeviceSim
{
namespace
{
const std::string knobPrefix = "/knob?";

std::string HttpAnswer (const std::string& statusLine, const std::string& body)
{
    // No Server header and nothing else that could hold the type code or "port"
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

// Gives key, colon, blank, quote, value, quote: Quoted ("SNR", "X") is SNR: "X", so each value
// starts one blank and one quote after its key's colon.
std::string Quoted (const std::string& key, const std::string& value)
{
    return key + ": \"" + value + "\"";
}

// One to three decimal digits only: "2" and "12" pass, while "", "-1", "1a" and "1234" fail;
// whether the id lies in 0 to 9 is left to the caller.
bool IsDecimalId (const std::string& token)
{
    return ! token.empty() && token.size() <= 3 && token.find_first_not_of ("0123456789") == std::string::npos;
}

std::optional<double> ReadNumber (const std::string& token)
{
    if (token.empty())
        return std::nullopt;

    char* end = nullptr;
    const double value = std::strtod (token.c_str(), &end);
    // strtod must consume the whole token and give a finite number: "153" and "2.5" pass, while
    // "10x", "inf" and "nan" fail.
    if (end != token.c_str() + token.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// A trailing slash adds no empty part, but a double slash does: "2/153/" gives {"2", "153"} and
// "2//153" gives {"2", "", "153"}; empty text gives no parts.
std::vector<std::string> SplitOnSlash (const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;

    while (start < text.size())
    {
        const auto slash = text.find ('/', start);
        const auto end = slash == std::string::npos ? text.size() : slash;
        parts.push_back (text.substr (start, end - start));
        start = end + 1;
    }

    return parts;
}
} // namespace

std::string ReportText (const KnobRows& rows, LevelPair levels)
{
    // Values within a row: a comma and a blank; rows: "],["; pairs: "],[". These are the
    // separators the plug-in's reader skips by count.
    std::string text = "{\"knobs\":[";

    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        // A row {153, 255, 0, 0, moved} is written as "[153, 255, 0, 0, 1]", with the moved flag
        // as 1 or 0.
        text += (r == 0 ? "[" : ",[") + std::to_string (row.value) + ", " + std::to_string (row.maximum) + ", "
                + std::to_string (row.minimum) + ", " + std::to_string (row.unused) + ", " + (row.moved ? "1" : "0") + "]";
    }

    text += "],\"levels\":[";

    // The single levels value is repeated levelPairCount times, so all 64 pairs are equal.
    for (int pair = 0; pair < levelPairCount; ++pair)
        text += (pair == 0 ? "[" : ",[") + std::to_string (levels.a) + "," + std::to_string (levels.b) + "]";

    return text + "],\"clip\":0}";
}

std::string InfoAnswer (const KnobRows& rows, LevelPair levels, int reportPort)
{
    auto body = ReportText (rows, levels);
    body.pop_back(); // the closing brace: the port is the last field
    return HttpAnswer ("200 OK", body + ",\"port\": " + std::to_string (reportPort) + "}");
}

std::string DInfoAnswer (const Identity& identity, bool withSerial)
{
    const auto fields = "{" + (withSerial ? Quoted ("SNR", identity.serial) + ", " : std::string()) + Quoted ("dname", identity.name) + ", "
                        + Quoted ("type", identity.typeCode) + ", " + Quoted ("FWVer", identity.firmwareVersion) + ", "
                        + Quoted ("mac", identity.mac);

    const auto unpadded = HttpAnswer ("200 OK", fields + "}");
    // Padding is measured on the whole answer, headers included. An unpadded answer of 200 bytes
    // gets 56 blanks, but the longer body can add a digit to Content-Length, so the result may
    // exceed 256 by that digit and never falls short.
    const auto padding = unpadded.size() < minimumDInfoBytes ? minimumDInfoBytes - unpadded.size() : 0;
    return HttpAnswer ("200 OK", fields + std::string (padding, ' ') + "}");
}

std::string KnobAnswer()
{
    return HttpAnswer ("200 OK", "OK");
}

std::string NotFoundAnswer()
{
    return HttpAnswer ("404 Not Found", "<html><body><h1>Error 404</h1>Page not found</body></html>");
}

std::string DiscoveryReply (const Identity& identity)
{
    return "{" + Quoted ("SNR", identity.serial) + ", " + Quoted ("type", identity.typeCode) + ", "
           + Quoted ("dname", identity.name) + "}";
}

std::string GarbageBytes (std::size_t sizeBytes)
{
    // Stepping by an odd number visits every byte value; neighbours differ by 37, so no three
    // letters of a type code (or "Error 404", or "port") ever stand side by side.
    std::string bytes (sizeBytes, '\0');
    for (std::size_t i = 0; i < sizeBytes; ++i)
        bytes[i] = char ((i * 37 + 11) & 0xff);

    return bytes;
}

std::string FitToLength (std::string text, std::size_t sizeBytes)
{
    text.resize (sizeBytes, ' ');
    return text;
}

std::optional<std::vector<KnobSetting>> ParseKnobPath (const std::string& path)
{
    // A path shorter than the prefix compares unequal here and is rejected.
    if (path.compare (0, knobPrefix.size(), knobPrefix) != 0)
        return std::nullopt;

    const auto parts = SplitOnSlash (path.substr (knobPrefix.size()));
    std::vector<KnobSetting> settings;

    // Parts are read two at a time, and an odd last part is dropped. "2/153/4/x" yields only {2,
    // 153} because reading stops at the failing pair, and a bare "/knob?" yields an empty list
    // rather than nothing.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        const auto value = ReadNumber (parts[i + 1]);
        if (! IsDecimalId (parts[i]) || ! value)
            break;

        // The id has already been checked as one to three digits, so atoi gives 0 to 999.
        settings.push_back ({ std::atoi (parts[i].c_str()), *value });
    }

    return settings;
}
} // namespace DeviceSim
