// The test runner: isolates the process, runs the real JUCE message loop on the
// main thread and the tests on a worker thread, and gives every test its own HOME.
#include "Isolation.h"
#include "TestWatchdog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace
{
#if JUCE_LINUX
// JUCE loads the X libraries when the first window opens and unloads them at shut-down, which
// leaves what Xlib keeps for the whole process without a name the leak checker can match.
// Kept loaded, those allocations are named after their library (see lsan.supp).
void KeepXLibrariesLoaded()
{
    for (const char* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1", "libXrandr.so.2" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
}

// A plug-in leaves X errors to its host, and without a handler Xlib ends the process on the
// first harmless one (a request about a window that another program closed a moment before):
// the test runner handles them as hosts do, by ignoring them.
void IgnoreXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE))
        if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
#else
// Windows programs own their windows through the system; there is no X library to keep.
void KeepXLibrariesLoaded() {}
void IgnoreXErrors() {}
#endif

class FreshHomePerTest : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { TestIsolation::FreshHome(); }
};
} // namespace

int main (int argc, char** argv)
{
    TestIsolation::IsolateProcess();
    KeepXLibrariesLoaded();
    IgnoreXErrors();
    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new FreshHomePerTest());
    testing::UnitTest::GetInstance()->listeners().Append (TestWatchdog::Start());

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::thread runner ([&] {
            result = RUN_ALL_TESTS();
            TestWatchdog::ProcessEnding();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        runner.join();
    }
    TestIsolation::RemoveProcessHome();
    return result;
}
