// The test runner: isolates the process, runs the real JUCE message loop on the
// main thread and the tests on a worker thread, and gives every test its own HOME.
#include "Isolation.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>
#include <thread>

namespace
{
// JUCE loads the X libraries when the first window opens and unloads them at shut-down, which
// leaves what Xlib keeps for the whole process without a name the leak checker can match.
// Kept loaded, those allocations are named after their library (see lsan.supp).
void KeepXLibrariesLoaded()
{
    for (const char* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1", "libXrandr.so.2" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
}

class FreshHomePerTest : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { TestIsolation::FreshHome(); }
};
} // namespace

int main (int argc, char** argv)
{
    TestIsolation::IsolateProcess();
    KeepXLibrariesLoaded();
    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new FreshHomePerTest());

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::thread runner ([&] {
            result = RUN_ALL_TESTS();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        runner.join();
    }
    TestIsolation::RemoveProcessHome();
    return result;
}
