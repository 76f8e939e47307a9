#include "Plugin/PluginProcessor.h"

#include "ConnectedProcessorFixture.h"
#include "UI/PluginEditor.h"
#include "UI/MyImageButton.h"

#include <cmath>

namespace
{
juce::MemoryBlock KnobState (const std::vector<const char*>& values, const char* deactivate)
{
    juce::String xml = "<Root>";
    for (size_t i = 0; i < values.size(); ++i)
        xml << "<Knob" << (int) i << ">" << values[i] << "</Knob" << (int) i << ">";
    xml << "<Deactivate>" << deactivate << "</Deactivate></Root>";

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}
} // namespace

class KnobSync : public ConnectedProcessorFixture
{
protected:
    void Restore (const juce::MemoryBlock& state)
    {
        onMessageThread ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    }

    // What the legacy parameter view gets from the host's automation, on its own thread.
    void Automate (int index, float value)
    {
        std::thread ([&] { processor->setParameter (index, value); }).join();
    }

    // An editor away from its main page, where it copies no host values into its knobs.
    std::unique_ptr<KlangwolkendeckeEditor> OpenEditorOnPresetPage()
    {
        std::unique_ptr<KlangwolkendeckeEditor> editor;
        onMessageThread ([&] {
            editor.reset (dynamic_cast<KlangwolkendeckeEditor*> (processor->createEditor()));
            editor->SetDisplayState (KlangwolkendeckeEditor::presetPage);
        });
        return editor;
    }

    // Holds every periodic send back until Release (the send throttle counts from then).
    void HoldSends() { Data().lastKnobSendTimeMs = juce::Time::currentTimeMillis() + 3600 * 1000; }
    void ReleaseSends() { Data().lastKnobSendTimeMs = 0; }
};

TEST_F (KnobSync, AdoptsTheDeviceValuesAndTellsTheHostWithNoEditorOpen)
{
    auto rows = DeviceSim::DeviceConfig::DefaultRows();
    const int values[] = { 0, 51, 102, 153, 204, 255, 0 }; // ids 1 to 6: Input .2, PreDelay .4, Size .6, Density .8, Decay 1, Mix 0
    for (size_t id = 1; id <= 6; ++id)
        rows[id].value = values[id];
    StartDevice (rows);
    ASSERT_FALSE (processor->IsEditorOpen());

    Connect();
    ASSERT_TRUE (WaitForFirstReport());

    const float expected[] = { 0.4f, 0.8f, 0.0f, 0.2f, 0.6f, 1.0f };
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (processor->GetParameter (k)->get(), expected[k], 0.006f);
        EXPECT_NEAR (host.LastValueInGesture (k), expected[k], 0.006f);
        EXPECT_NEAR (KnobValue (k), expected[k], 0.006f);
        EXPECT_NEAR (processor->getParameter (k), expected[k], 0.006f); // what a VST2 host reads
    }
    EXPECT_TRUE (Data().autoGain); // the device reports it as 255 in Decay's row
    EXPECT_EQ (Data().deviceMixValue, 0);
    EXPECT_EQ (Data().GetSerial(), "KWD0012345");
    EXPECT_EQ (Data().reportPort, reportPort);

    // The first synchronisation shows the lamp and takes the brightness range.
    ASSERT_TRUE (waitUntil ([this] { return Data().brightnessMax == 100.0f; }, waitMs));
    EXPECT_EQ (Data().brightness, 80.0f);
    EXPECT_EQ (onMessageThreadResult ([this] { return processor->GetLampButton().GetState(); }), 1);
}

namespace
{
/** A host that has made the instance but not yet set it up: it has not prepared it for
    playing, nor opened its window. */
class KnobSyncWhileTheHostSetsUp : public KnobSync
{
protected:
    KnobSyncWhileTheHostSetsUp() { hostSetsUp = false; }
};
} // namespace

// A VST2 host fills in what its callback needs after the plug-in's entry point has returned, and
// may set the instance up while the device answers: the knobs and what the host reads back take
// the device's values at once, the host is called back only once it has set the instance up.
TEST_F (KnobSyncWhileTheHostSetsUp, AdoptsTheDeviceValuesAtOnceAndTellsTheHostOnceItIsSetUp)
{
    auto rows = DeviceSim::DeviceConfig::DefaultRows();
    const int values[] = { 0, 51, 102, 153, 204, 255, 0 }; // ids 1 to 6
    for (size_t id = 1; id <= 6; ++id)
        rows[id].value = values[id];
    StartDevice (rows);

    Connect();
    ASSERT_TRUE (WaitForFirstReport());
    const float expected[] = { 0.4f, 0.8f, 0.0f, 0.2f, 0.6f, 1.0f };
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_NEAR (KnobValue (k), expected[k], 0.006f) << k;
        EXPECT_NEAR (processor->getParameter (k), expected[k], 0.006f) << k;
        EXPECT_NEAR (processor->GetParameter (k)->get(), expected[k], 0.006f) << k;
    }
    WaitForSynchronisations();
    EXPECT_TRUE (host.Events().empty()) << host.Events().size() << " calls to a host that was still setting up";

    PrepareAsHost();
    ASSERT_TRUE (waitUntil ([&] { return host.LastValueInGesture (5) >= 0.0f; }, waitMs));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR (host.LastValueInGesture (k), expected[k], 0.006f) << k;
    EXPECT_TRUE (KnobPaths().empty()) << KnobPaths().front();
}

TEST_F (KnobSync, SendsWhatTheHostSetBeforeTheDeviceWasThere)
{
    // Density set by the host with no device: the knob holds it at once, and
    // once connected it goes to the device instead of taking the device's value.
    Automate (1, 0.6f);
    EXPECT_FLOAT_EQ (processor->getParameter (1), 0.6f);
    StartDevice();
    Connect();
    ASSERT_TRUE (WaitForFirstReport());
    ASSERT_TRUE (WaitForKnobPath ("/knob?4/153"));

    EXPECT_FLOAT_EQ (KnobValue (1), 0.6f);
    EXPECT_FLOAT_EQ (KnobValue (3), 1.0f); // the other knobs take the device's values
    EXPECT_FLOAT_EQ (KnobValue (0), 0.0f);
    EXPECT_EQ (KnobPaths().size(), 1u);
    EXPECT_EQ (device->GetRow (4).value, 153);
}

TEST_F (KnobSync, SendsKnobMovesAsExactPaths)
{
    StartDevice();
    ConnectAndSettle();

    Automate (0, 0.5f);
    ASSERT_TRUE (WaitForKnobPath ("/knob?2/127.5"));
    Automate (0, 0.6f); // within the throttle time of the previous send: held back, not lost
    ASSERT_TRUE (WaitForKnobPath ("/knob?2/153"));

    // Two knobs in one synchronisation: one request, the second value an integer.
    onMessageThread ([this] {
        processor->setParameter (2, 0.5f);
        processor->setParameter (3, 0.25f);
    });
    ASSERT_TRUE (WaitForKnobPath ("/knob?6/127.5/1/63"));

    const auto paths = KnobPaths();
    EXPECT_EQ (paths.size(), 3u) << paths.back();
    EXPECT_FLOAT_EQ (KnobValue (0), 0.6f); // host automation moved the slider
    EXPECT_EQ (device->GetRow (2).value, 153);
}

TEST_F (KnobSync, LeavesHostAutomationToAnOpenEditor)
{
    StartDevice();
    ConnectAndSettle();

    // On its preset page the editor copies no host values into its knobs: what the
    // synchronisation leaves stays there to be seen.
    auto editor = OpenEditorOnPresetPage();
    Automate (0, 0.7f);
    ASSERT_TRUE (WaitForKnobPath ("/knob?2/178.5")); // the knob took the value and it went out
    Data().SetSwitchState (0, 0);                    // a lamp click, sent by the next synchronisation
    ASSERT_TRUE (WaitForKnobPath ("/knob?0/0"));

    // The changed flag is the editor's to take; the synchronisation sent the knob once.
    EXPECT_TRUE (Data().knobValueChanged[0].IsSet());
    EXPECT_EQ (KnobPaths().size(), 2u);

    // Its main page takes it.
    ASSERT_TRUE (waitUntil ([&] { return onMessageThreadResult ([&] { return ! editor->IsLoading(); }); }, waitMs, "the end of loading"));
    onMessageThread ([&] {
        editor->SetDisplayState (KlangwolkendeckeEditor::mainPage);
        editor->Tick();
    });
    EXPECT_FALSE (Data().knobValueChanged[0].IsSet());
    EXPECT_FLOAT_EQ (KnobValue (0), 0.7f);
    onMessageThread ([&] { editor.reset(); });
}

TEST_F (KnobSync, AHostChangeSentWhileTheEditorWasOpenIsNotSentAgainWhenItCloses)
{
    StartDevice();
    ConnectAndSettle();

    // Away from its main page the editor leaves the host's changed flag up; the knob takes
    // the value and it goes out all the same.
    auto editor = OpenEditorOnPresetPage();
    Automate (0, 0.7f);
    ASSERT_TRUE (WaitForKnobPath ("/knob?2/178.5"));
    ASSERT_TRUE (Data().knobValueChanged[0].IsSet());

    // The host closes the window: the synchronisation takes the flag and sends nothing more.
    // What the host sets then goes out alone (a knob still to be sent, held back by the
    // throttle, would go with it).
    onMessageThread ([&] { editor.reset(); });
    ASSERT_TRUE (waitUntil ([this] { return ! Data().knobValueChanged[0].IsSet(); }, waitMs));
    Automate (1, 0.5f);
    ASSERT_TRUE (device->WaitForKnobRequests (2, waitMs));
    EXPECT_EQ (KnobPaths()[1], "/knob?4/127.5");
    EXPECT_FLOAT_EQ (KnobValue (0), 0.7f);
}

TEST_F (KnobSync, KnobTurnedOnTheDeviceMovesTheParameterAndTellsTheHost)
{
    StartDevice();
    ConnectAndSettle();

    device->TurnKnob (2, 204);
    ASSERT_TRUE (waitUntil ([this] { return std::abs (processor->GetParameter (0)->get() - 0.8f) < 0.006f; }, waitMs));
    EXPECT_NEAR (host.LastValueInGesture (0), 0.8f, 0.006f);
    EXPECT_TRUE (Data().knobChangedOnDevice[0]);
    EXPECT_FALSE (Data().knobChangedOnDevice[1]);
    EXPECT_NEAR (KnobValue (0), 0.8f, 0.006f);
}

TEST_F (KnobSync, SendsARestoredStateOnceConnectedButNotWhileDeactivated)
{
    StartDevice();
    Restore (KnobState ({ "0.1", "0.3", "0.5", "0.7", "0.9", "0.02" }, "1"));
    Connect();
    ASSERT_TRUE (device->WaitForRequests (2, waitMs)); // "/dinfo" and "/info": the address is taken over
    for (int tick = 0; tick < 3; ++tick)
        onMessageThread ([this] { processor->Tick(); });
    EXPECT_TRUE (KnobPaths().empty());
    EXPECT_TRUE (processor->IsRestorePending());

    // Switching on, as the power switch does: all six knobs at full scale at
    // once, then the restored state.
    onMessageThread ([this] {
        Data().deactivate = false;
        Data().sendAllKnobsRequest.Raise();
    });
    ASSERT_TRUE (device->WaitForKnobRequests (2, waitMs));

    const auto paths = KnobPaths();
    EXPECT_EQ (paths[0], "/knob?2/25.5/4/76.5/6/127.5/1/178.5/3/229.5/5/5.1/");
    EXPECT_EQ (paths[1], "/knob?2/25.5/4/76/6/127/1/178/3/229/5/5");
    EXPECT_FALSE (processor->IsRestorePending());
}

TEST_F (KnobSync, SendsARestoredStateInsteadOfAdoptingTheDevice)
{
    StartDevice();
    Restore (KnobState ({ "0.1", "0.3", "0.5", "0.7", "0.9", "0.02" }, "0"));
    Connect();
    ASSERT_TRUE (device->WaitForKnobRequests (1, waitMs));
    EXPECT_EQ (KnobPaths()[0], "/knob?2/25.5/4/76/6/127/1/178/3/229/5/5");
    EXPECT_FLOAT_EQ (KnobValue (0), 0.1f);
}

TEST_F (KnobSync, KeepsChangesTheThrottleHoldsBackUntilTheyAreSent)
{
    StartDevice();
    ConnectAndSettle();

    const struct
    {
        const char* name;
        std::function<void (GlobalData&)> change;
        const char* path;
    } cases[] = {
        { "lamp click", [] (GlobalData& data) { data.SetSwitchState (0, 0); }, "/knob?0/0" },
        { "host automation", [] (GlobalData& data) { data.SetKnobValue (1, 0.6f); }, "/knob?4/153" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HoldSends();
        const auto before = KnobPaths().size();
        c.change (Data());
        // A synchronisation takes the change while the throttle holds it back.
        ASSERT_TRUE (waitUntil ([&] { return ! Data().switchChanged[0].IsSet() && ! Data().knobValueChanged[1].IsSet(); }, waitMs));
        EXPECT_EQ (KnobPaths().size(), before);

        ReleaseSends();
        EXPECT_TRUE (WaitForKnobPath (c.path));
    }
    EXPECT_TRUE (waitUntil ([this] { return onMessageThreadResult ([this] { return processor->GetLampButton().GetState(); }) == 0; }, waitMs));
}

TEST_F (KnobSync, NeverSendsAutoGainToTheLamp)
{
    StartDevice();
    ConnectAndSettle();

    Data().SetAutoGain (true);
    ASSERT_TRUE (waitUntil ([this] { return ! Data().autoGainChanged.IsSet(); }, waitMs));
    Automate (0, 0.5f); // a later change: whatever AutoGain did went out before it
    ASSERT_TRUE (WaitForKnobPath ("/knob?2/127.5"));

    for (const auto& request : device->GetKnobRequests())
        for (const auto& setting : request.settings)
            EXPECT_NE (setting.id, 0) << request.path;
    EXPECT_EQ (device->GetRow (0).value, 1);
}

TEST_F (KnobSync, AdoptsAndSendsNothingForARowWithoutRange)
{
    // Before the first report every row is 0; here the device also reports
    // Density (id 4) with maximum = minimum.
    auto rows = GridRows();
    rows[4] = { 7, 7, 7, 0, true };
    StartDevice (rows, [] { DeviceSim::DeviceFaults f; f.zeroByteDatagrams = true; return f; }());

    Connect();
    ASSERT_TRUE (device->WaitForRequests (2, waitMs));
    for (int tick = 0; tick < 3; ++tick) // no report yet: every tick adopts from all-zero rows
        onMessageThread ([this] { processor->Tick(); });
    for (const auto& event : host.Events())
        EXPECT_FALSE (std::isnan (event.value));
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_FLOAT_EQ (processor->GetParameter (k)->get(), 0.5f);
        EXPECT_FALSE (std::isnan (Data().knobValue[(size_t) k].load()));
    }

    device->SetFaults ({});
    ASSERT_TRUE (WaitForFirstReport());
    EXPECT_FLOAT_EQ (processor->GetParameter (1)->get(), 0.5f); // Density not adopted
    EXPECT_FALSE (Data().knobChangedOnDevice[1]);               // nor taken as turned on the device

    Automate (1, 0.3f); // held back: the row has no range
    Automate (0, 0.5f);
    ASSERT_TRUE (WaitForKnobPath ("/knob?2/127.5"));
    for (const auto& request : device->GetKnobRequests())
        for (const auto& setting : request.settings)
            EXPECT_NE (setting.id, 4) << request.path;
}

TEST_F (KnobSync, SendsTheBrightnessAndFollowsTheDevice)
{
    StartDevice();
    ConnectAndSettle();

    onMessageThread ([this] { Data().SetBrightness (42.7f); });
    ASSERT_TRUE (WaitForKnobPath ("/knob?9/42"));
    ASSERT_TRUE (waitUntil ([this] { return Data().brightness == 42.0f; }, waitMs)); // the device's value again
    EXPECT_EQ (Data().brightnessMax, 100.0f);
}

TEST_F (KnobSync, ConnectingSendsBackNothingItHasJustRead)
{
    // Device values on no step of the knobs: PreDelay 100 of 0..255.
    auto rows = GridRows();
    const int values[] = { 1, 37, 100, 201, 77, 129, 13 }; // lamp, then ids 1 to 6
    for (size_t id = 0; id <= 6; ++id)
        rows[id].value = values[id];
    StartDevice (rows);

    Connect();
    ASSERT_TRUE (WaitForFirstReport());
    EXPECT_FLOAT_EQ (KnobValue (0), 100.0f / 255.0f);
    EXPECT_FLOAT_EQ (host.LastValueInGesture (0), 100.0f / 255.0f);

    // A host that hands every notification back as a change of its own (JUCE's VST3 host
    // does, in its next processing call): the adopted value, and the knob's as it reads it back.
    for (int k = 0; k < 6; ++k)
    {
        Automate (k, host.LastValueInGesture (k));
        Automate (k, KnobValue (k));
    }
    WaitForSynchronisations();

    EXPECT_TRUE (KnobPaths().empty()) << KnobPaths().front();
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ (device->GetRow (id).value, values[id]) << id;

    // A real change still goes out, and only the knob that changed.
    Automate (1, 0.5f);
    ASSERT_TRUE (WaitForKnobPath ("/knob?4/127.5"));
    EXPECT_EQ (KnobPaths().size(), 1u);
}

TEST_F (KnobSync, ASwitchToAnotherDeviceKeepsItsValuesAndShowsThem)
{
    // Two devices with different values, streaming to the same report port.
    auto otherRows = GridRows();
    otherRows[2].value = 204; // PreDelay 0.8
    otherRows[4].value = 51;  // Density 0.2
    DeviceSim::DeviceConfig otherConfig;
    otherConfig.address = "127.0.0.3";
    otherConfig.reportPort = reportPort;
    otherConfig.rows = otherRows;
    DeviceSim::DeviceSimulator other (otherConfig);
    ASSERT_TRUE (other.Start()) << other.GetError();

    StartDevice();
    ConnectAndSettle();

    struct Target
    {
        DeviceSim::DeviceSimulator* device;
        float preDelay, density;
    };
    const Target targets[] = { { &other, 0.8f, 0.2f }, { device.get(), 0.0f, 0.0f } };
    for (int round = 0; round < 4; ++round)
    {
        const auto& target = targets[round % 2];
        SCOPED_TRACE ("switch " + std::to_string (round) + " to " + target.device->GetConfig().address);
        onMessageThread ([&] {
            Data().SetIp (target.device->GetConfig().address);
            Data().newIpRequest.Raise();
        });
        ASSERT_TRUE (waitUntil ([&] { return processor->GetTcpip().GetIp() == target.device->GetConfig().address; }, waitMs));
        ASSERT_TRUE (WaitForFirstReport());
        WaitForSynchronisations();

        EXPECT_FLOAT_EQ (KnobValue (0), target.preDelay);
        EXPECT_FLOAT_EQ (KnobValue (1), target.density);
        EXPECT_NEAR (processor->GetParameter (0)->get(), target.preDelay, 0.006f);
    }

    // Neither device was sent anything: each kept its own values.
    EXPECT_TRUE (KnobPaths().empty()) << KnobPaths().front();
    EXPECT_TRUE (other.GetKnobRequests().empty()) << other.GetKnobRequests().front().path;
    EXPECT_EQ (other.GetRow (2).value, 204);
    EXPECT_EQ (device->GetRow (2).value, 0);
}
