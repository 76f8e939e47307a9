/*
 * Builds the about window. The constructor makes the version and serial texts, the close button,
 * the site link (owned by the window) and the logo. paint draws the band, logo and texts at fixed
 * spots in the 300 x 300 area, resized places the button and link, and a click on Close closes the
 * window.
 */
#include "AboutUs.h"

#include "Network/CallHome.h"
#include "Platform/WebBrowser.h"

#include <BinaryData.h>

AboutUs::AboutUs (const juce::String& title, juce::Colour background, const juce::String& serial, const juce::String& version)
    : SecondaryWindow (title, background),
      versionText ("Version : " + version + "\n"),
      serialText ("Serial number : " + serial)
{
    closeButton.setButtonText (TRANS ("Close"));
    closeButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    closeButton.addListener (this);
    Component::addAndMakeVisible (closeButton);

    // The page opens through the plug-in's browser opener, like every page we open; the
    // button's own URL stays empty so that it opens nothing itself.
    const auto site = CallHome::SiteAddress();
    auto siteLink = std::make_unique<juce::HyperlinkButton> (site, juce::URL());
    siteLink->onClick = [site] { WebBrowser::Open (juce::URL (site)); };
    link = siteLink.get();
    // The window owns and deletes the link from here on, and link is only a pointer to it; false
    // keeps the window from resizing itself to the link.
    setContentOwned (siteLink.release(), false);
    link->setTooltip (TRANS (site));
    link->setButtonText (TRANS (site));

    logo = juce::ImageCache::getFromMemory (BinaryData::Bkt_png, BinaryData::Bkt_pngSize);
    setSize (windowWidth, windowHeight);
}

AboutUs::~AboutUs()
{
    closeButton.removeListener (this);
    clearContentComponent();
}

void AboutUs::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xff07305c));
    // The band spans the full width of 300; the logo at x 35 with width 230 leaves 35 on each
    // side.
    g.fillRect (0, 0, 300, 150);
    g.setColour (juce::Colours::black);
    g.drawImage (logo, 35, 35, 230, 80, 0, 0, logo.getWidth(), logo.getHeight());
    g.drawText (versionText, 88, 160, 128, 24, juce::Justification::centredLeft, true);
    g.drawText (serialText, 48, 224, 200, 24, juce::Justification::centredLeft, true);
}

void AboutUs::resized()
{
    DocumentWindow::resized();
    closeButton.setBounds (112, 256, 78, 24);
    if (link != nullptr)
        link->setBounds (24, 192, 248, 24);
}

void AboutUs::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        CloseWindow();
}
