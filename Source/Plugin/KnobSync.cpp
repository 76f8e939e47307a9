// Knob synchronisation with the device: changed knobs go out as "/knob?"
// requests, knobs turned on the hardware come back into the sliders and the
// host parameters.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Core/DetachedWorker.h"
#include "UI/Knob.h"
#include "UI/MyImageButton.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr int lampEntry = 8;
constexpr int lampRow = 0;
constexpr int autoGainRow = 5; // the device reports AutoGain on as 255 in this row
constexpr int mixRow = 6;
constexpr int brightnessRow = 9;
constexpr juce::int64 sendThrottleMs = 100;
constexpr int rangeWaitRounds = 11;
constexpr int rangeWaitStepMs = 100;

// Toward zero, held inside the int range (a damaged report may carry anything).
int Truncate (float value)
{
    return std::isfinite (value) ? (int) juce::jlimit (-2147483520.0f, 2147483520.0f, value) : 0;
}
} // namespace

const std::array<int, KlangwolkendeckeProcessor::reportRowCount> KlangwolkendeckeProcessor::deviceKnobIds {
    2, 4, 6, 1, 3, 5, 0, 0, 0, noDeviceKnob, 0, 0, 0, 0, 0
};

//==============================================================================
void KlangwolkendeckeProcessor::SnapshotKnobValues()
{
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
        currentValues[k] = (float) knobs[k]->getValue();
}

int KlangwolkendeckeProcessor::SyncKnobsWithDevice()
{
    if (! WaitForKnobRanges())
        return -5;

    const auto rows = link->rows.Get();

    std::array<bool, knobTotal> movedOnDevice {};
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
    {
        const auto id = deviceKnobIds[k];
        movedOnDevice[k] = rows[(size_t) id][rowMoved] != 0.0f && HasRange (rows, id);
        globalData->knobChangedOnDevice[k] = movedOnDevice[k];

        if (movedOnDevice[k])
        {
            MoveKnobTellingHost ((int) k, PluginValue (rows, id));
        }
        else if (currentValues[k] != lastSentValues[k])
        {
            pendingEntries[k] = true;

            // The tick has moved the slider to what the host set: that value
            // goes out now and must not be queued a second time.
            if (! IsEditorOpen())
                globalData->knobValueChanged[k].Take();
        }
        else if (! IsEditorOpen() && globalData->knobValueChanged[k].Take())
        {
            // Host automation while no editor is open: the synchronisation moves
            // the slider (an open editor's timer does it otherwise).
            const auto value = juce::jlimit (0.0f, 1.0f, globalData->knobValue[k].load());
            currentValues[k] = lastSentValues[k] = value;
            SetKnobSlider ((int) k, value, juce::dontSendNotification);
            pendingEntries[k] = true;
        }
    }

    if (globalData->switchChanged[0].Take())
    {
        currentValues[lampEntry] = (float) globalData->switchState[0].load();
        pendingEntries[lampEntry] = true;
    }
    else if (rows[lampRow][rowValue] != lastLampValue)
    {
        lampButton->SetState (Truncate (rows[lampRow][rowValue]));
        lastLampValue = rows[lampRow][rowValue];
    }

    // No device knob is known to take AutoGain (the old id table pointed at
    // the lamp and would have switched it), so the change is not sent.
    globalData->autoGainChanged.Take();

    SendHeldEntries (rows, movedOnDevice);

    if (globalData->brightnessChanged.Take())
        SendKnobRequest ("/knob?9/" + IntToString (Truncate (globalData->brightness)));

    globalData->brightness = rows[brightnessRow][rowValue];
    globalData->brightnessMax = rows[brightnessRow][rowMaximum];
    globalData->brightnessMin = rows[brightnessRow][rowMinimum];
    return 1;
}

void KlangwolkendeckeProcessor::SendHeldEntries (const ReportRows& rows, const std::array<bool, knobTotal>& movedOnDevice)
{
    // A knob being turned on the device, or whose row has no range yet, stays
    // pending; so does everything while the throttle holds the send back.
    std::vector<int> entries;
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
        if (pendingEntries[k] && ! movedOnDevice[k] && HasRange (rows, deviceKnobIds[k]))
            entries.push_back ((int) k);
    if (pendingEntries[lampEntry] && HasRange (rows, lampRow))
        entries.push_back (lampEntry);

    const auto now = juce::Time::currentTimeMillis();
    if (entries.empty() || now - globalData->lastKnobSendTimeMs <= sendThrottleMs)
        return;

    const auto path = BuildKnobPath (entries, rows);
    restorePending = false;
    DetachedWorker::Start ("Knob Send", [t = tcpip, path] { KnobSendThread (t, path); }); // a failure is logged there
    globalData->lastKnobSendTimeMs = now;
}

void KlangwolkendeckeProcessor::KnobSendThread (std::shared_ptr<TCPIP> client, std::string path)
{
    client->GetSite (path, true);
}

void KlangwolkendeckeProcessor::SendKnobRequest (const std::string& path)
{
    tcpip->GetSite (path, true);
}

std::string KlangwolkendeckeProcessor::BuildKnobPath (const std::vector<int>& entries, const ReportRows& rows)
{
    std::string path;
    for (const auto entry : entries)
    {
        const auto id = (size_t) deviceKnobIds[(size_t) entry];
        const auto value = currentValues[(size_t) entry] * Span (rows, (int) id) + rows[id][rowMinimum];

        // The first value keeps its fraction; the device takes the others as integers.
        path += path.empty() ? "/knob?" + IntToString ((int) id) + "/" + FloatToString (value)
                             : "/" + IntToString ((int) id) + "/" + IntToString (Truncate (value));

        lastSentValues[(size_t) entry] = currentValues[(size_t) entry];
        pendingEntries[(size_t) entry] = false;
    }
    return path;
}

//==============================================================================
void KlangwolkendeckeProcessor::SendInitialKnobState()
{
    if (! WaitForKnobRanges())
        return;

    const auto rows = link->rows.Get();

    // A knob whose row has no range is left to the periodic synchronisation.
    std::vector<int> entries;
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
    {
        if (HasRange (rows, deviceKnobIds[k]))
            entries.push_back ((int) k);
        else
            pendingEntries[k] = true;
    }

    const auto path = BuildKnobPath (entries, rows);
    StoreDeviceMixValue (rows);
    restorePending = false;
    if (! path.empty())
        SendKnobRequest (path);
}

void KlangwolkendeckeProcessor::AdoptDeviceKnobValues()
{
    const auto rows = link->rows.Get();

    // The tick runs on the message thread, so the sliders and parameters are
    // safe to touch here without a MessageManagerLock.
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
    {
        const auto id = deviceKnobIds[k];
        if (! HasRange (rows, id))
            continue;

        const auto value = juce::jlimit (0.0f, 1.0f, PluginValue (rows, id));
        MoveKnobTellingHost ((int) k, value);
        setParameter ((int) k, value); // the changed flag an open editor's timer takes
        currentValues[k] = lastSentValues[k] = value;
    }

    StoreDeviceMixValue (rows);
    if (HasRange (rows, autoGainRow))
        globalData->SetAutoGain (rows[autoGainRow][rowValue] == 255.0f);
}

void KlangwolkendeckeProcessor::SendAllKnobs()
{
    std::string path = "/knob?";
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
        path += IntToString (deviceKnobIds[k]) + "/" + FloatToString ((float) knobs[k]->getValue() * 255.0f) + "/";
    SendKnobRequest (path);
}

//==============================================================================
bool KlangwolkendeckeProcessor::WaitForKnobRanges()
{
    const auto lampRangeKnown = [this] {
        const auto maximum = link->rows.Get()[lampRow][rowMaximum];
        return maximum >= 0.001f && ! std::isinf (maximum);
    };

    for (int round = 0; round < rangeWaitRounds && ! lampRangeKnown(); ++round)
    {
        PollDeviceReport();
        std::this_thread::sleep_for (std::chrono::milliseconds (rangeWaitStepMs));
    }
    if (lampRangeKnown())
        return true;

    // No report came: the "/info" answer carries the same rows. A failed
    // request has no answer (the previous one belongs to another request).
    if (tcpip->GetSite ("/info", false) < 0)
        return false;
    const auto answer = tcpip->GetResponse();
    if (answer.empty())
        return false;

    ParseDeviceReport (answer);
    return true;
}

// Scaling goes through the span itself, not its rounded inverse: a knob at full
// scale must reach the device's maximum (255 of 0..255, not 254).
float KlangwolkendeckeProcessor::Span (const ReportRows& rows, int deviceId)
{
    return rows[(size_t) deviceId][rowMaximum] - rows[(size_t) deviceId][rowMinimum];
}

bool KlangwolkendeckeProcessor::HasRange (const ReportRows& rows, int deviceId)
{
    // A row whose maximum equals its minimum (every row before the first report)
    // has no range: nothing is adopted from it or sent for it.
    return deviceId >= 0 && deviceId < reportRowCount && Span (rows, deviceId) != 0.0f && std::isfinite (Span (rows, deviceId));
}

float KlangwolkendeckeProcessor::PluginValue (const ReportRows& rows, int deviceId)
{
    const auto& row = rows[(size_t) deviceId];
    return (row[rowValue] - row[rowMinimum]) / Span (rows, deviceId);
}

void KlangwolkendeckeProcessor::MoveKnobTellingHost (int index, float value)
{
    // Both plug-in formats learn the value from the managed parameter, inside a
    // change gesture; the knob slider follows.
    auto* parameter = parameters[(size_t) index];
    const auto clamped = juce::jlimit (0.0f, 1.0f, value);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (clamped);
    SetKnobSlider (index, clamped, juce::sendNotificationAsync);
    parameter->endChangeGesture();
}

void KlangwolkendeckeProcessor::StoreDeviceMixValue (const ReportRows& rows)
{
    if (! HasRange (rows, mixRow))
        return;

    globalData->deviceMixValue = Truncate (rows[mixRow][rowValue]);
    globalData->deviceMixValueChanged.Raise();
}
