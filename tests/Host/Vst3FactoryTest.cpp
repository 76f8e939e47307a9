// The VST3 module's factory, read the way a VST3 host reads it.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

namespace
{
// Where the bundle keeps its module, and the entry and exit calls the module exports, as a host
// of each platform expects them.
#if JUCE_WINDOWS
const char* const moduleInBundle = "Contents/x86_64-win/Klangwolkendecke.vst3";
#else
const char* const moduleInBundle = "Contents/x86_64-linux/Klangwolkendecke.so";
#endif

juce::File ModuleBinary()
{
    return juce::File (KWD_VST3_BUNDLE).getChildFile (moduleInBundle);
}

void EnterModule (juce::DynamicLibrary& module)
{
#if JUCE_WINDOWS
    using InitDll = bool (*)();
    auto init = (InitDll) module.getFunction ("InitDll");
    ASSERT_NE (init, nullptr);
    EXPECT_TRUE (init());
#else
    using InitModule = bool (*) (void*);
    if (auto init = (InitModule) module.getFunction ("ModuleEntry"))
        init (module.getNativeHandle());
#endif
}

void ExitModule (juce::DynamicLibrary& module)
{
    using Exit = bool (*)();
#if JUCE_WINDOWS
    auto exitModule = (Exit) module.getFunction ("ExitDll");
    ASSERT_NE (exitModule, nullptr);
#else
    auto exitModule = (Exit) module.getFunction ("ModuleExit");
#endif
    if (exitModule != nullptr)
        exitModule();
}

// A VST3 build that replaces the VST2 build keeps the VST2 identity in its class ids:
// "VST" or "VSE", the plug-in code and the first nine letters of the name, in hex.
std::string ReplacementClassId (const char* prefix)
{
    char text[64];
    const auto letters = ((unsigned) prefix[0] << 16) | ((unsigned) prefix[1] << 8) | (unsigned) prefix[2];
    std::snprintf (text, sizeof (text), "%06X%08X", letters, (unsigned) juce::ByteOrder::bigEndianInt ("KWDT"));
    std::string id (text);
    for (char c : std::string ("klangwolk"))
    {
        std::snprintf (text, sizeof (text), "%02X", (unsigned) (unsigned char) c);
        id += text;
    }
    return id;
}

/** The id in its canonical order. COM-compatible platforms (Windows) keep its first three
    parts in memory as a GUID does, little-endian. */
std::string Hex (const Steinberg::TUID cid)
{
#if COM_COMPATIBLE
    const int order[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
#else
    const int order[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
#endif
    std::string hex;
    char text[4];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf (text, sizeof (text), "%02X", (unsigned) (unsigned char) cid[order[i]]);
        hex += text;
    }
    return hex;
}
} // namespace

TEST (Vst3Factory, NamesBothClassesWithTheIdsOfTheReplacedVst2Build)
{
    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (ModuleBinary().getFullPathName())) << ModuleBinary().getFullPathName();
    EnterModule (module);

    using GetFactory = Steinberg::IPluginFactory* (*) ();
    auto getFactory = (GetFactory) module.getFunction ("GetPluginFactory");
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    Steinberg::PFactoryInfo info;
    factory->getFactoryInfo (&info);
    EXPECT_STREQ (info.vendor, "Brenkow Tonwerkstatt");
    EXPECT_TRUE (juce::String (info.url).endsWith (".example"));
    EXPECT_TRUE (juce::String (info.email).endsWith (".example"));

    ASSERT_EQ (factory->countClasses(), 2);
    const struct
    {
        const char* category;
        const char* prefix;
    } expected[] = {
        { "Audio Module Class", "VST" },
        { "Component Controller Class", "VSE" },
    };
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        SCOPED_TRACE (classInfo.category);
        EXPECT_STREQ (classInfo.category, expected[i].category);
        EXPECT_STREQ (classInfo.name, "Klangwolkendecke");
        EXPECT_STREQ (classInfo.version, "1.4.0");
        EXPECT_STREQ (classInfo.sdkVersion, "VST 3.7.2");
        if (i == 0)
            EXPECT_STREQ (classInfo.subCategories, "Fx");
        EXPECT_EQ (Hex (classInfo.cid), ReplacementClassId (expected[i].prefix));
    }

    factory2->release();
    factory->release();
    ExitModule (module);
    module.close();
}
