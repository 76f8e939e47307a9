/*
 * Maps the two user folders to JUCE special locations; only the settings folder differs per
 * platform.
 */
#include "UserFolders.h"

namespace UserFolders
{
juce::File LocalAppData()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::windowsLocalAppData);
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

juce::File Documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace UserFolders
