/*
 * Tests the About window and the SecondaryWindows list that owns it. OpenAbout adds a window to a
 * list and shows it on the message thread, returning a reference that stays usable while the list
 * holds the window. The tests check the window's texts, fixed size and layout, and that its link
 * goes through a replaceable page opener. They also check that both close paths remove the window
 * from the list, and that a processor's windows close with the processor.
 */
#include "UI/AboutUs.h"

#include "Network/CallHome.h"
#include "Platform/WebBrowser.h"
#include "Plugin/PluginProcessor.h"
#include "UI/SecondaryWindows.h"
#include "UI/Settings_Document.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The list owns the window, so the returned reference must not be used after the window closes or
// CloseAll runs.
AboutUs& OpenAbout (SecondaryWindows& windows, const juce::String& serial, const juce::String& version)
{
    return *onMessageThreadResult ([&] {
        auto& window = windows.Add (std::make_unique<AboutUs> ("About", juce::Colours::white, serial, version));
        window.ShowAtMouse (AboutUs::windowWidth, AboutUs::windowHeight, true);
        return &window;
    });
}
} // namespace

TEST (AboutBox, ShowsVersionSerialAndTheSiteAtItsFixedSize)
{
    auto windows = std::make_shared<SecondaryWindows>();
    // With an empty serial the label still appears, with nothing after it.
    for (const auto* serial : { "KWD0012345", "" })
    {
        SCOPED_TRACE (serial);
        auto& about = OpenAbout (*windows, serial, "1_4_0");
        onMessageThread ([&] {
            EXPECT_EQ (about.GetVersionText(), "Version : 1_4_0\n");
            EXPECT_EQ (about.GetSerialText(), juce::String ("Serial number : ") + serial);
            EXPECT_EQ (about.GetLink().getButtonText(), CallHome::SiteAddress());
            EXPECT_FALSE (about.isResizable());
            EXPECT_EQ (about.getWidth(), 300);
            EXPECT_EQ (about.getHeight(), 300);
            // The close button starts at x 112 and is 78 wide, so its centre is 112 + 39 = 151 in
            // the 300-wide window.
            EXPECT_EQ (about.GetCloseButton().getBounds(), juce::Rectangle<int> (112, 256, 78, 24));

            // The dark band with the logo above, white below.
            const auto picture = about.createComponentSnapshot (about.getLocalBounds());
            EXPECT_EQ (picture.getPixelAt (5, 5), juce::Colour (0xff07305c));
            EXPECT_EQ (picture.getPixelAt (5, 200), juce::Colours::white);
        });
    }

    // The link opens the site through the plug-in's opener.
    std::vector<juce::String> opened;
    // While the opener is in scope, the link's page goes to this lambda, which records the URL.
    WebBrowser::ScopedOpener opener ([&] (const juce::URL& page) { opened.push_back (page.toString (false)); });
    auto& about = OpenAbout (*windows, "KWD0012345", "1_4_0");
    onMessageThread ([&] { about.GetLink().triggerClick(); });
    // opened is read on the message thread, where the click was triggered, and the wait allows 5
    // s.
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return opened.size(); }) == 1; }, 5000));
    EXPECT_EQ (opened[0], CallHome::SiteAddress());
    onMessageThread ([&] { windows->CloseAll(); });
}

TEST (AboutBox, CloseAndTheTitleBarCloseBothRemoveTheWindow)
{
    auto windows = std::make_shared<SecondaryWindows>();
    auto& first = OpenAbout (*windows, "KWD0012345", "1_4_0");
    auto& second = OpenAbout (*windows, "KWD0012345", "1_4_0");
    // Two windows with the same title count as two.
    EXPECT_EQ (CountWindows<AboutUs> ("About"), 2);

    // The close button and the title bar's close take different paths; the wait allows for removal
    // after the call returns.
    onMessageThread ([&] { first.GetCloseButton().triggerClick(); });
    onMessageThread ([&] { second.closeButtonPressed(); });
    EXPECT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return windows->Count(); }) == 0; }, 5000));
    EXPECT_EQ (CountWindows<AboutUs> ("About"), 0);
}

// Windows added to a processor's list, here one About and one Preferences window, must be gone
// once the processor is reset.
TEST (SecondaryWindowList, NothingTheInstanceOpenedOutlivesIt)
{
    std::unique_ptr<KlangwolkendeckeProcessor> processor;
    onMessageThread ([&] {
        processor = std::make_unique<KlangwolkendeckeProcessor>();
        auto windows = processor->GetSecondaryWindows();
        windows->Add (std::make_unique<AboutUs> ("About", juce::Colours::white, "", "1_4_0")).ShowAtMouse (300, 300, true);
        windows->Add (std::make_unique<Settings_Document> ("Klangwolkendecke Preferences", juce::Colours::white, processor->ShareGlobalData()))
            .ShowAtMouse (420, 240, false);
    });
    EXPECT_EQ (CountWindows<AboutUs> ("About"), 1);
    EXPECT_EQ (CountWindows<Settings_Document> ("Klangwolkendecke Preferences"), 1);

    onMessageThread ([&] { processor.reset(); });
    EXPECT_EQ (CountWindows<AboutUs> ("About"), 0);
    EXPECT_EQ (CountWindows<Settings_Document> ("Klangwolkendecke Preferences"), 0);
}
