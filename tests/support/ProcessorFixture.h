/*
 * Gives each test a fresh KlangwolkendeckeProcessor, made in SetUp and destroyed in TearDown, both
 * on the message thread; Data() needs the processor, so it works only between them.
 */
#pragma once

#include "Plugin/PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

/** A real processor, created and destroyed on the message thread. */
class ProcessorFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        onMessageThread ([this] { processor = std::make_unique<KlangwolkendeckeProcessor>(); });
    }

    void TearDown() override
    {
        onMessageThread ([this] { processor.reset(); });
    }

    GlobalData& Data() { return processor->GetGlobalData(); }

    std::unique_ptr<KlangwolkendeckeProcessor> processor;
};
