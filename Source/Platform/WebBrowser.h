#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opening web pages in the user's browser (the device's page, the download page, the maker's
    site). Everything that opens a page goes through here, so that a test can put its own
    opener in place and no test ever starts a browser. */
namespace WebBrowser
{
using Opener = std::function<void (const juce::URL&)>;

/** Opens the page in the default browser, or hands it to the opener a test put in place.
    Message thread. */
void Open (const juce::URL& page);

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
