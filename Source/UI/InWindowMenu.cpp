/*
 * Builds pop-up menu options that open at the mouse, parented to the owner's plug-in editor or
 * else its top-level component.
 */
#include "InWindowMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** The plug-in's editor that shows `owner` (or `owner` itself), else its window. */
juce::Component& MenuParentOf (juce::Component& owner)
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&owner))
        return *editor;
    if (auto* editor = owner.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;
    return *owner.getTopLevelComponent();
}
} // namespace

juce::PopupMenu::Options InWindowMenuOptions (juce::Component& owner)
{
    // A one-pixel target area at the pointer places the menu there rather than beside the owner.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return juce::PopupMenu::Options()
        .withTargetComponent (&owner)
        .withParentComponent (&MenuParentOf (owner))
        .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 });
}
