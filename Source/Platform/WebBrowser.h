#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

/** Opening web pages in the user's browser (the device's page, the download page, the maker's
    site). Everything that opens a page goes through here, so that a test can put its own
    opener in place and no test ever starts a browser. */
namespace WebBrowser
{
using Opener = std::function<void (const juce::URL&)>;

/** Longest address that is opened at all (what every browser takes). */
constexpr int maximumAddressLength = 2000;

/** True when the text may stand in a plain web address as it is, on every platform: ASCII
    letters and digits, the characters - . _ ~ / : @ + , = and percent escapes of two hex
    digits. Refused are everything a shell or a command line gives a meaning to (among them
    $ ` \ " ' ; & | ( ) < > * ? [ ] { } ! # ^), blanks and control characters, escapes of
    control characters (%00 to %1F and %7F, which a browser would decode), a "%" that starts no
    escape, bytes beyond ASCII and texts longer than maximumAddressLength. Any thread. */
bool IsPlainAddressText (const std::string& text);

/** Opens the page in the default browser, or hands it to the opener a test put in place.
    Only an http or https address made of plain address text (IsPlainAddressText) is opened:
    the framework hands the address to a shell on Linux, so nothing else may reach it.
    Returns false, opening nothing, for any other address. Message thread. */
bool Open (const juce::URL& page);

/** Replaces the browser with an opener for as long as it lives (tests). Message thread or
    before the first page is opened. */
class ScopedOpener
{
public:
    explicit ScopedOpener (Opener opener);
    ~ScopedOpener();

private:
    Opener previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedOpener)
};
} // namespace WebBrowser
