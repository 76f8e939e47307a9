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
} // namespace

namespace WebBrowser
{
void Open (const juce::URL& page)
{
    Opener opener;
    {
        const std::lock_guard<std::mutex> lock (openerLock);
        opener = CurrentOpener();
    }

    if (opener)
        opener (page);
    else
        page.launchInDefaultBrowser();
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
