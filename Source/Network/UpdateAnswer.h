#pragma once

#include <optional>
#include <string>

/*
    The update server's answer to the plug-in update check, and the request that asks for it.

    The answer is a short text of three comma-separated fields, the second holding the update
    flag and the third the download link in double quotes, for example
        a:b,upd:true,lnk:"/x/y"
    Any "404" in it means the server had no page for us. It is read as the server always sent
    it: never parsed structurally, cut at fixed characters. Everything here is a pure function
    of its text, so it never reads past the end, never throws and may run on any thread.
*/
namespace UpdateAnswer
{
/** Longest answer that is read at all; a longer one is no answer. */
constexpr std::size_t maximumBytes = 64 * 1024;

/** Longest download link that is offered: the site's address and the link together must stay
    within what the browser opener takes (WebBrowser::maximumAddressLength). */
constexpr std::size_t maximumLinkLength = 1024;

enum class Kind
{
    unavailable, // "404" anywhere: the server has no page for us
    malformed,   // the fields cannot be found, or an offered link is not a path on our site
    noUpdate,
    update
};

struct Result
{
    Kind kind = Kind::malformed;
    std::string link; // set only for an update: a path on the update site
};

/** Takes the answer apart. An update is offered only with a link that IsSiteLink accepts. */
Result Parse (const std::string& answer);

/** True for a path on the configured site: "/" followed by plain address text only
    (WebBrowser::IsPlainAddressText: no character a shell or a browser's command line reads,
    no blank, no control character, no query or fragment), never beginning with "//", at most
    maximumLinkLength characters. So the download page can never be on another host nor reach
    a shell, whatever the answer holds; a link outside these rules is refused whole rather
    than repaired. */
bool IsSiteLink (const std::string& link);

/** The request path "/Plugin/<platform>/<serial part>/<version>": the serial part is the serial
    from its fourth character on, at most 20 characters, percent-encoded. No path (no check)
    unless the serial is at least four characters of letters, digits and '-' only. */
std::optional<std::string> RequestPath (const std::string& serial, const std::string& platform, const std::string& version);
} // namespace UpdateAnswer
