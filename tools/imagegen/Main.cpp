// kwd-imagegen: draws every picture the plug-in embeds and writes them into one folder.
// Usage: kwd-imagegen <output folder>     (the project keeps its copy in Resources/)
// The output is the same, byte for byte, on every run.

#include "ImageSet.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kwd-imagegen <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& entry : ImageSet::AllEntries())
    {
        const auto error = ImageSet::Write (entry, folder);

        if (error.isNotEmpty())
        {
            std::cerr << error << "\n";
            return 1;
        }

        for (const auto& name : entry.fileNames)
            std::cout << name << " " << folder.getChildFile (name).getSize() << " bytes\n";
    }

    return 0;
}
