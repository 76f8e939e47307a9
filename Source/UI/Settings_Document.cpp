/*
 * Builds the preferences window. Its content is a tabbed component holding a Device page and a
 * Plugin page, both working on the same GlobalData, at fixed bounds. The window owns that content,
 * and the page getters cast the tab contents back to their page types by index.
 */
#include "Settings_Document.h"

#include "FocusRingLookAndFeel.h"
#include "Settings_Device.h"
#include "Settings_Plugin.h"

Settings_Document::Settings_Document (const juce::String& title, juce::Colour background, std::shared_ptr<GlobalData> globalDataToUse)
    : SecondaryWindow (title, background),
      globalData (std::move (globalDataToUse))
{
    auto content = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    content->setTabBarDepth (30);
    const auto tabColour = juce::Colour (0xff5c5c5c);
    // Passing true makes the tabbed component delete each page when the page is removed or the
    // tabs are destroyed.
    content->addTab ("Device", tabColour, new Settings_Device (globalData), true);
    content->addTab ("Plugin", tabColour, new Settings_Plugin (globalData), true);
    content->setCurrentTabIndex (0);
    content->setBounds (10, 10, 400, 220);

    // Tab reaches the tab buttons as well as the page's controls, so that the keyboard gets
    // to every page; Enter on a tab button shows its page.
    auto& bar = content->getTabbedButtonBar();
    // With no focus container on the bar, Tab traversal moves through the tab buttons and the
    // page's controls in one sequence.
    bar.setFocusContainerType (juce::Component::FocusContainerType::none);
    for (int i = 0; i < bar.getNumTabs(); ++i)
        ShowsKeyboardFocus (*bar.getTabButton (i));
    setLookAndFeel (&lookAndFeel);

    tabs = content.get();
    // The raw pointer is kept before ownership passes to the window; false keeps the window at its
    // own size rather than fitting it to the content.
    setContentOwned (content.release(), false);
}

Settings_Document::~Settings_Document()
{
    // The content, and the pages with it, goes first, while the window's look and feel is still
    // set.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

Settings_Device& Settings_Document::GetDevicePage() noexcept
{
    // Index 0 is the Device page and index 1 the Plugin page, in the order the constructor adds
    // them.
    return *dynamic_cast<Settings_Device*> (tabs->getTabContentComponent (0));
}

Settings_Plugin& Settings_Document::GetPluginPage() noexcept
{
    return *dynamic_cast<Settings_Plugin*> (tabs->getTabContentComponent (1));
}

void Settings_Document::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}
