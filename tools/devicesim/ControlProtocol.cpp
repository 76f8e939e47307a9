/*
 * Encodes each field of a control line so that it never holds a blank or a line end, and decodes
 * it back. FormatRequest writes a request's peer, path and raw bytes as three escaped fields.
 * ParseRequest splits a line at whitespace and undoes each field.
 */
#include "ControlProtocol.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace DeviceSim::Control
{
std::string Escape (const std::string& text)
{
    std::string escaped;
    for (const auto c : text)
    {
        const auto byte = (unsigned char) c;
        // For example, "a b%" becomes "a%20b%25": bytes at or below the blank, bytes from 0x7f up,
        // and the percent sign itself become two hex digits.
        if (byte <= ' ' || byte >= 0x7f || byte == '%')
        {
            char code[4] = {};
            std::snprintf (code, sizeof (code), "%%%02X", byte);
            escaped += code;
        }
        else
            escaped += c;
    }
    return escaped;
}

std::string Unescape (const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        // A percent sign with fewer than two characters after it is copied as it is.
        if (field[i] == '%' && i + 2 < field.size())
        {
            text += (char) std::strtol (field.substr (i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        }
        else
            text += field[i];
    }
    return text;
}

namespace
{
// Each field starts with ":", so that an empty one still counts.
std::string Field (const std::string& text)
{
    return ":" + Escape (text);
}

std::string FromField (const std::string& field)
{
    return Unescape (field.substr (1));
}
} // namespace

std::string FormatRequest (const HttpRequest& request)
{
    return Field (request.peer) + " " + Field (request.path) + " " + Field (request.raw);
}

std::optional<HttpRequest> ParseRequest (const std::string& line)
{
    std::istringstream fields (line);
    std::string peer, path, raw;
    if (! (fields >> peer >> path >> raw))
        return std::nullopt;
    // HttpRequest is aggregate-initialised in its declared order, raw, path, peer, which is the
    // reverse of the line's order.
    return HttpRequest { FromField (raw), FromField (path), FromField (peer) };
}
} // namespace DeviceSim::Control
