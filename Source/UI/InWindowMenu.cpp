#include "InWindowMenu.h"

juce::PopupMenu::Options InWindowMenuOptions (juce::Component& owner)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return juce::PopupMenu::Options()
        .withTargetComponent (&owner)
        .withParentComponent (owner.getTopLevelComponent())
        .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 });
}
