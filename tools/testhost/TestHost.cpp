#include "TestHost.h"

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace
{
// The X libraries stay loaded for the life of the process, as in a DAW. JUCE
// loads them on demand, in the host and again in each plug-in, and unloads
// them with the last user: what Xlib keeps in its own globals would then
// count as leaked at exit.
void KeepXLibrariesLoaded()
{
#if JUCE_LINUX
    static const bool loaded = [] {
        for (const auto* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrandr.so.2", "libXrender.so.1" })
            dlopen (name, RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void) loaded;
#endif
}
} // namespace

TestHost::TestHost()
{
    KeepXLibrariesLoaded();
}

juce::String TestHost::PathOf (Format format)
{
    if (format == Format::vst2)
        return KWD_VST2_LIBRARY;

#if JUCE_WINDOWS
    // JUCE's Windows host takes the module file inside the bundle, as its scan finds it.
    return juce::File (KWD_VST3_BUNDLE).getChildFile ("Contents/x86_64-win/Klangwolkendecke.vst3").getFullPathName();
#else
    return KWD_VST3_BUNDLE;
#endif
}

std::string TestHost::NameOf (Format format)
{
    return format == Format::vst3 ? "Vst3" : "Vst2";
}

juce::AudioPluginFormat& TestHost::FormatFor (Format format)
{
    return format == Format::vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : vst2;
}

std::unique_ptr<juce::PluginDescription> TestHost::Describe (Format format, const juce::String& path)
{
    juce::OwnedArray<juce::PluginDescription> found;
    FormatFor (format).findAllTypesForFile (found, path);
    if (found.isEmpty())
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> TestHost::Load (Format format, const juce::String& path, double sampleRate, int blockSize, juce::String& error)
{
    // The host's own connection to the display comes first, as in a DAW. Xlib
    // has one error handler per process: each JUCE (the host's and each
    // plug-in's) installs its own and puts back the one it found when it shuts
    // down. A plug-in that came first would put back Xlib's default, which ends
    // the process on the first harmless X error (a host window painting over a
    // plug-in window that has just closed).
    juce::Desktop::getInstance();

    const auto description = Describe (format, path);
    if (description == nullptr)
    {
        error = "no plug-in found in " + path;
        return nullptr;
    }

    auto instance = FormatFor (format).createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}
