/*
 * Checks UpdateAnswer against tables of cases. Parse splits an answer text at fixed commas, colons
 * and quotes into a Kind and a link, and RequestPath builds a request path from a serial, a
 * platform and a version. Each row runs under SCOPED_TRACE, so a failure names its case. In the
 * second test every candidate link is wrapped in the same well-formed answer, so the link's own
 * characters alone decide between update and malformed.
 */
#include "Network/UpdateAnswer.h"

#include <gtest/gtest.h>

using UpdateAnswer::Kind;

TEST (UpdateAnswer, TakesTheAnswerApartAtItsFixedCharacters)
{
    // The answer in the last row is 19 characters before this filler and one quote after it,
    // maximumBytes + 20 in all, so it is over the limit whatever its fields say.
    const std::string huge (UpdateAnswer::maximumBytes, 'x');
    // link stays empty for every Kind but update. The field rows show that Parse goes by
    // positions, not by names: the flag is read from the first colon after the first comma up to
    // the second comma, even when that colon lies in a later field. A 404 in the first field, in
    // the link or in an HTML page gives unavailable. A link holding quotes and a space, taken up
    // to the last quote, is refused as malformed.
    const struct
    {
        const char* name;
        std::string answer;
        Kind kind;
        std::string link;
    } cases[] = {
        { "the usual answer", "a:b,upd:true,lnk:\"/x/y\"", Kind::update, "/x/y" },
        { "no update", "a:b,upd:false,lnk:\"/x/y\"", Kind::noUpdate, "" },
        { "404 in the first field", "404,upd:true,lnk:\"/x/y\"", Kind::unavailable, "" },
        { "404 inside the link", "a:b,upd:true,lnk:\"/x/404\"", Kind::unavailable, "" },
        { "404 page of a web server", "<html>Not Found (404)</html>", Kind::unavailable, "" },
        { "the flag is read from the second field's colon", "a:b,true,lnk:\"/x\"", Kind::noUpdate, "" },
        { "the flag runs on as long as the second comma's position", "a:b,updat:x,true:\"/x\"", Kind::update, "/x" },
        { "the link ends at the last quote", "a:b,upd:true,lnk:\"/dl/kwd \"v2\"\"", Kind::malformed, "" },
        { "empty", "", Kind::malformed, "" },
        { "no comma", "upd:true", Kind::malformed, "" },
        { "no second comma", "a:b,upd:true", Kind::malformed, "" },
        { "no colon after the first comma", "a:b,updtrue,lnk\"/x\"", Kind::malformed, "" },
        { "the flag's colon is searched beyond the second field", "a:b,updtrue,lnk:\"/x\"", Kind::noUpdate, "" },
        { "no colon in the third field", "a:b,upd:true,lnk\"/x\"", Kind::malformed, "" },
        { "no closing quote", "a:b,upd:true,lnk:\"", Kind::malformed, "" },
        { "a link to another host", "a:b,upd:true,lnk:\"//evil.example/x\"", Kind::malformed, "" },
        { "a full address", "a:b,upd:true,lnk:\"https://evil.example/x\"", Kind::malformed, "" },
        { "a backslash", "a:b,upd:true,lnk:\"/\\\\evil.example\"", Kind::malformed, "" },
        { "an empty link", "a:b,upd:true,lnk:\"\"", Kind::malformed, "" },
        { "a line break in the link", "a:b,upd:true,lnk:\"/x\r\nHost: y\"", Kind::malformed, "" },
        { "a huge answer", "a:b,upd:true,lnk:\"/" + huge + "\"", Kind::malformed, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Kind and link come back together, and both are compared, so a refused answer must also
        // leave the link empty.
        const auto result = UpdateAnswer::Parse (c.answer);
        EXPECT_EQ (result.kind, c.kind);
        EXPECT_EQ (result.link, c.link);
    }
}

// The rows show what gets through: letters, digits, the characters - _ ~ / + , = : @ . and percent
// escapes of two hex digits, including escapes of non-ASCII bytes such as %C3%BC. Shell and
// quoting characters, whitespace, ? and #, raw non-ASCII bytes, escapes of control characters
// (%00, %0a, %7F), incomplete escapes and anything one character over maximumLinkLength make the
// whole answer malformed.
TEST (UpdateAnswer, OffersOnlyALinkThatNoShellOrBrowserCommandLineReads)
{
    // The download page is handed to the system's browser opener (on Linux through a shell):
    // a link is taken as it stands or refused whole.
    const std::string longest = "/" + std::string (UpdateAnswer::maximumLinkLength - 1, 'a');
    const struct
    {
        std::string link;
        bool offered;
    } cases[] = {
        { "/dl/Klangwolkendecke_1_4_1.zip", true },
        { "/dl/a-b_c~d/e+f,g=h:i@j", true },
        { "/dl/Hall%20gr%C3%BCn.zip", true },
        { longest, true },
        { longest + "a", false },
        { "/dl/$(touch$IFS~/owned)", false },
        { "/dl/`touch ~/owned`", false },
        { "/dl/${HOME}", false },
        { "/dl/x\"; touch ~/owned; \"", false },
        { "/dl/x'y", false },
        { "/dl/x;reboot", false },
        { "/dl/x&y", false },
        { "/dl/x|y", false },
        { "/dl/x y", false },
        { "/dl/x\ty", false },
        { "/dl/x\ny", false },
        { "/dl/x\\y", false },
        { "/dl/x*", false },
        { "/dl/x?y=1", false },
        { "/dl/x#y", false },
        { "/dl/x<y>", false },
        { "/dl/x!y", false },
        { "/dl/x%00.zip", false },
        { "/dl/x%0a", false },
        { "/dl/x%7F", false },
        { "/dl/x%", false },
        { "/dl/x%4", false },
        { "/dl/x%zz", false },
        { "/dl/gr\xc3\xbcn.zip", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link.substr (0, 40));
        // The fixed fields are exactly those Parse expects, so only the link's characters change
        // the outcome.
        const auto result = UpdateAnswer::Parse ("a:b,upd:true,lnk:\"" + c.link + "\"");
        EXPECT_EQ (result.kind, c.offered ? Kind::update : Kind::malformed);
        EXPECT_EQ (result.link, c.offered ? c.link : "");
    }
}

TEST (UpdateAnswer, AsksOnlyForASerialOfLettersDigitsAndDashes)
{
    // RequestPath drops the first three characters of the serial and keeps at most 20 of the rest,
    // so the 22 digits after KWD in the second row come out as their first 20. A serial that is
    // empty, is only three characters long, or has anything after them but letters, digits and
    // dashes gives no path.
    const struct
    {
        const char* serial;
        std::optional<std::string> path;
    } cases[] = {
        { "KWD0012345", "/Plugin/Windows/0012345/1_4_0" },                             // characters 4 to 10
        { "KWD1234567890123456789012", "/Plugin/Windows/12345678901234567890/1_4_0" }, // characters 4 to 23
        { "KW-D-1", "/Plugin/Windows/D-1/1_4_0" },
        { "KWD1", "/Plugin/Windows/1/1_4_0" },
        { "", std::nullopt },
        { "KWD", std::nullopt },
        { "KWD/../../admin", std::nullopt },
        { "KWD12?x=1", std::nullopt },
        { "KWD 123", std::nullopt },
        { "KWD%2F12", std::nullopt },
        { "KWD\xc3\xa4"
          "12",
          std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.serial);
        // A refused serial gives std::nullopt rather than an empty path.
        EXPECT_EQ (UpdateAnswer::RequestPath (c.serial, "Windows", "1_4_0"), c.path);
    }
}
