// The test runner: isolates the process, runs the real JUCE message loop on the
// main thread and the tests on a worker thread, and gives every test its own HOME.
#include "Isolation.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace
{
class FreshHomePerTest : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { TestIsolation::FreshHome(); }
};
} // namespace

int main (int argc, char** argv)
{
    TestIsolation::IsolateProcess();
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
