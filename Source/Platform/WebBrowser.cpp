/*
 * Opens web pages only after a character check, through an opener that tests can swap in. The
 * current opener lives in a function-local static guarded by openerLock. Open copies it under the
 * lock and calls it afterwards, so no lock is held while a page opens. ScopedOpener swaps an
 * opener in and puts the previous one back.
 */
#include "WebBrowser.h"

#include <mutex>

namespace
{
std::mutex openerLock;

WebBrowser::Opener& CurrentOpener()
{
    static WebBrowser::Opener opener;
    return opener;
}

bool IsHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsPlainCharacter (char c)
{
    static const std::string others = "-._~/:@+,=";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || others.find (c) != std::string::npos;
}

// An escape of two hex digits that stands for a printable character.
bool IsPlainEscape (const std::string& text, std::size_t at)
{
    // Needs two characters after the '%': for "%4" at the end, at + 2 equals the size and the
    // escape is refused. "%1F" gives 31 and is refused; "%20" gives 32 and passes.
    if (at + 2 >= text.size() || ! IsHexDigit (text[at + 1]) || ! IsHexDigit (text[at + 2]))
        return false;
    const auto value = std::stoi (text.substr (at + 1, 2), nullptr, 16);
    return value >= 0x20 && value != 0x7f;
}
} // namespace

namespace WebBrowser
{
bool IsPlainAddressText (const std::string& text)
{
    if (text.size() > (std::size_t) maximumAddressLength)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A '%' that starts no valid escape falls through to IsPlainCharacter, which refuses it.
        if (text[i] == '%' && IsPlainEscape (text, i))
            i += 2;
        else if (! IsPlainCharacter (text[i]))
            return false;
    }
    return true;
}

bool Open (const juce::URL& page)
{
    const auto address = page.toString (true);
    if (! (address.startsWith ("https://") || address.startsWith ("http://")) || ! IsPlainAddressText (address.toStdString()))
        return false;

    Opener opener;
    {
        const std::lock_guard<std::mutex> lock (openerLock);
        opener = CurrentOpener();
    }

    if (opener)
        opener (page);
    else
        page.launchInDefaultBrowser();
    return true;
}

ScopedOpener::ScopedOpener (Opener opener)
{
    const std::lock_guard<std::mutex> lock (openerLock);
    previous = std::exchange (CurrentOpener(), std::move (opener));
}

ScopedOpener::~ScopedOpener()
{
    const std::lock_guard<std::mutex> lock (openerLock);
    CurrentOpener() = std::move (previous);
}
} // namespace WebBrowser
