/*
 * Checks that WebBrowser::Open passes on only plain http(s) addresses. A ScopedOpener records
 * every page it is handed, and a table of addresses runs through it, each with whether it should
 * open.
 */
#include "Platform/WebBrowser.h"

#include <gtest/gtest.h>

TEST (WebBrowser, OpensOnlyPlainWebAddresses)
{
    // Whatever a caller builds, only a plain http(s) address reaches the system's opener (on
    // Linux the framework hands it to a shell inside double quotes).
    std::vector<juce::String> opened;
    // Each page that reaches the opener is kept as its full text, parameters included, so it can
    // be compared with the input character by character.
    const WebBrowser::ScopedOpener opener ([&opened] (const juce::URL& page) { opened.push_back (page.toString (true)); });

    const std::string site = "https://www.example.com";
    const struct
    {
        std::string address;
        bool opens;
    } cases[] = {
        { site, true },
        { site + "/dl/Klangwolkendecke_1_4_1.zip", true },
        { "http://192.0.2.20", true }, // a documentation address: only judged, never opened
        { "http://127.0.0.1:8080/dl/a%20b", true },
        { site + "/" + std::string ((size_t) WebBrowser::maximumAddressLength - site.size() - 1, 'a'), true },
        { site + "/" + std::string ((size_t) WebBrowser::maximumAddressLength - site.size(), 'a'), false },
        { site + "/dl/$(touch$IFS~/owned)", false },
        { site + "/dl/`id`", false },
        { site + "/dl/\"$HOME\"", false },
        { site + "/dl/'x'", false },
        { site + "/dl/x;id", false },
        { site + "/dl/x&&id", false },
        { site + "/dl/x|id", false },
        { site + "/dl/x y", false },
        { site + "/dl/x\ny", false },
        { site + "/dl/x%00", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/dl/x", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address.substr (0, 60));
        opened.clear();
        EXPECT_EQ (WebBrowser::Open (juce::URL (juce::String (c.address))), c.opens);
        // The return value and the opener's record must agree: a refused address never reaches the
        // opener at all.
        EXPECT_EQ (opened.size(), c.opens ? 1u : 0u);
        if (c.opens && ! opened.empty())
        {
            // An opened address arrives unchanged, with no escaping or rewriting.
            EXPECT_EQ (opened.front().toStdString(), c.address);
        }
    }
}
