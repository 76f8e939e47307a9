/*
 * Reads the update server's answer by fixed cuts and builds the check's request path; Parse hands
 * any offered link to IsSiteLink, which leaves the final word on characters to
 * WebBrowser::IsPlainAddressText, and RequestPath refuses a serial before encoding anything.
 */
#include "UpdateAnswer.h"

#include "Platform/WebBrowser.h"

#include <algorithm>

namespace
{
bool IsAsciiLetterOrDigit (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The serial reaches a URL: nothing in it may change what the request asks for.
bool IsSafeSerial (const std::string& serial)
{
    return std::all_of (serial.begin(), serial.end(), [] (char c) { return IsAsciiLetterOrDigit (c) || c == '-'; });
}

std::string PercentEncode (const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string encoded;
    for (const auto c : text)
    {
        if (IsAsciiLetterOrDigit (c) || c == '-' || c == '.' || c == '_' || c == '~')
        {
            encoded += c;
            continue;
        }
        // Every other byte, including each byte of a multi-byte character, becomes two hex digits:
        // a space, byte 0x20, gives "%20".
        const auto byte = (unsigned char) c;
        encoded += '%';
        encoded += hex[byte >> 4];
        encoded += hex[byte & 15];
    }
    return encoded;
}
} // namespace

namespace UpdateAnswer
{
Result Parse (const std::string& answer)
{
    if (answer.find ("404") != std::string::npos)
        return { Kind::unavailable, {} };

    const auto firstComma = answer.find (',');
    if (firstComma == std::string::npos)
        return {};
    const auto second = answer.substr (firstComma + 1);

    // The flag starts at the second field's ':' and is as long as the position of its ','.
    const auto secondComma = second.find (',');
    const auto flagStart = second.find (':');
    if (secondComma == std::string::npos || flagStart == std::string::npos)
        return {};
    // For the sample answer a:b,upd:true,lnk:"/x/y" the second field is upd:true,lnk:"/x/y", its
    // comma sits at 8 and its colon at 3, so the flag is the 8 characters ":true,ln".
    const auto flag = second.substr (flagStart, secondComma);
    if (flag.find ("true") == std::string::npos)
        return { Kind::noUpdate, {} };

    // The link runs from past the third field's ':' and its opening quote to its last quote.
    const auto third = second.substr (secondComma + 1);
    const auto colon = third.find (':');
    const auto lastQuote = third.rfind ('"');
    // The check on lastQuote keeps the link length from going negative; for the sample third field
    // lnk:"/x/y" the colon is at 3 and the last quote at 9, so the link is the 4 characters
    // "/x/y".
    if (colon == std::string::npos || lastQuote == std::string::npos || lastQuote < colon + 2)
        return {};
    auto link = third.substr (colon + 2, lastQuote - (colon + 2));
    if (! IsSiteLink (link))
        return {};
    return { Kind::update, std::move (link) };
}

bool IsSiteLink (const std::string& link)
{
    if (link.empty() || link.size() > maximumLinkLength || link[0] != '/' || link.compare (0, 2, "//") == 0)
        return false;
    return WebBrowser::IsPlainAddressText (link);
}

std::optional<std::string> RequestPath (const std::string& serial, const std::string& platform, const std::string& version)
{
    constexpr std::size_t serialPartStart = 3;
    constexpr std::size_t serialPartLength = 20;
    // The whole serial is checked, so a bad character beyond the kept part also refuses;
    // "AB-12345" keeps "12345".
    if (serial.size() <= serialPartStart || ! IsSafeSerial (serial))
        return std::nullopt;

    return "/Plugin/" + PercentEncode (platform) + "/" + PercentEncode (serial.substr (serialPartStart, serialPartLength)) + "/" + PercentEncode (version);
}
} // namespace UpdateAnswer
