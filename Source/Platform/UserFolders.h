#pragma once

#include <juce_core/juce_core.h>

/** The user folders the product keeps its files in. On Windows these are the
    local application-data and documents folders; on Linux JUCE's user
    application-data folder (which follows HOME and XDG_CONFIG_HOME) and the
    documents folder. Any thread. */
namespace UserFolders
{
/** The folder for settings and logs; an invalid File when it cannot be found. */
juce::File LocalAppData();

/** The user's documents folder, where the presets live. */
juce::File Documents();
} // namespace UserFolders
