// The bytes a host hands back, given to the built plug-in modules where a host gives them: the
// VST3 component's setState (as a stream) and the VST2 chunk call. So the framework's format
// clients are fuzzed together with the plug-in they wrap.
#include "FuzzSupport.h"

// The host's half of the VST3 interfaces: their ids and the SDK's memory stream, compiled here
// (the module keeps its own copies to itself).
#include <pluginterfaces/base/coreiids.cpp>
#include <pluginterfaces/base/funknown.cpp>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.cpp>

#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>

namespace Steinberg::Vst
{
DEF_CLASS_IID (IComponent)
}

namespace
{
void* OpenModule (const char* path)
{
    auto* module = dlopen (path, RTLD_NOW | RTLD_NODELETE);
    if (module == nullptr)
        std::fprintf (stderr, "Cannot load %s: %s\n", path, dlerror());
    Fuzz::Require (module != nullptr, "the built plug-in module loads");
    return module;
}

/** The VST3 component, made the way a host makes it: module entry, factory, the class of the
    audio module. Fuzzing thread. */
class Vst3Component
{
public:
    Vst3Component()
    {
        module = OpenModule (KWD_VST3_MODULE);
        using ModuleEntry = bool (*) (void*);
        if (auto entry = (ModuleEntry) dlsym (module, "ModuleEntry"))
            entry (module);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto getFactory = (GetFactory) dlsym (module, "GetPluginFactory");
        Fuzz::Require (getFactory != nullptr, "the VST3 module has a factory");
        factory = getFactory();

        for (Steinberg::int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Steinberg::Vst::IComponent::iid, (void**) &component);
        }
        Fuzz::Require (component != nullptr, "the VST3 factory makes the component");
        component->initialize (nullptr);
    }

    // At exit, as a host unloads the module: the plug-in and the module's JUCE end in order.
    ~Vst3Component()
    {
        component->terminate();
        component->release();
        factory->release();
        using ModuleExit = bool (*)();
        if (auto exit = (ModuleExit) dlsym (module, "ModuleExit"))
            exit();
    }

    void SetState (const uint8_t* data, size_t size)
    {
        Steinberg::MemoryStream stream;
        stream.write (const_cast<uint8_t*> (data), (Steinberg::int32) size, nullptr);
        component->setState (&stream);
    }

    juce::MemoryBlock GetState()
    {
        Steinberg::MemoryStream stream;
        component->getState (&stream);
        return juce::MemoryBlock (stream.getData(), (size_t) stream.getSize());
    }

private:
    void* module = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
};

/** The VST2 effect, opened the way a host opens it. Its client runs a message thread of its own. */
class Vst2Effect
{
public:
    Vst2Effect()
    {
        using PluginMain = AEffect* (*) (audioMasterCallback);
        auto main = (PluginMain) dlsym (OpenModule (KWD_VST2_MODULE), "VSTPluginMain");
        Fuzz::Require (main != nullptr, "the VST2 module has its entry");
        effect = main (&HostCallback);
        Fuzz::Require (effect != nullptr, "the VST2 entry makes the effect");
        effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    }

    // At exit: closing deletes the effect and ends the client's message thread.
    ~Vst2Effect() { effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f); }

    void SetChunk (const uint8_t* data, size_t size)
    {
        effect->dispatcher (effect, effSetChunk, 0, (t_fstPtrInt) size, const_cast<uint8_t*> (data), 0.0f);
    }

    juce::MemoryBlock GetChunk()
    {
        void* chunk = nullptr;
        const auto size = effect->dispatcher (effect, effGetChunk, 0, 0, &chunk, 0.0f);
        return chunk == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (chunk, (size_t) size);
    }

private:
    static t_fstPtrInt HostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    AEffect* effect = nullptr;
};

// Whatever the input did, what the plug-in saves now it restores to itself: a host saves and
// reopens a project on exactly that promise.
template <typename SetFunction, typename GetFunction>
void RequireSavedStateRestores (SetFunction set, GetFunction get, const char* promise)
{
    const auto saved = get();
    set (static_cast<const uint8_t*> (saved.getData()), saved.getSize());
    Fuzz::Require (get() == saved, promise);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Vst3Component vst3;
    static Vst2Effect vst2;

    vst3.SetState (data, size);
    RequireSavedStateRestores ([] (auto* d, auto s) { vst3.SetState (d, s); }, [] { return vst3.GetState(); }, "a VST3 state saved restores to itself");

    if (size > 0)
    {
        vst2.SetChunk (data, size);
        RequireSavedStateRestores ([] (auto* d, auto s) { vst2.SetChunk (d, s); }, [] { return vst2.GetChunk(); }, "a VST2 chunk saved restores to itself");
    }
    return 0;
}
