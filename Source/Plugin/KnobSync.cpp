// Knob synchronisation with the device: changed knobs go out as "/knob?"
// requests, knobs turned on the hardware come back into the sliders and the
// host parameters.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Core/WriteLog.h"
#include "UI/Knob.h"
#include "UI/MyImageButton.h"

#include "Network/KnobArithmetic.h"

#include <cmath>

namespace
{
using namespace KnobArithmetic;
using DeviceReportParser::rowMaximum;
using DeviceReportParser::rowMinimum;
using DeviceReportParser::rowMoved;
using DeviceReportParser::rowValue;

constexpr juce::int64 sendThrottleMs = 100;
constexpr int rangeWaitRounds = 11;
constexpr int rangeWaitStepMs = 100;
} // namespace

//==============================================================================
void KlangwolkendeckeProcessor::SnapshotKnobValues()
{
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
        currentValues[k] = KnobValue ((int) k);
}

int KlangwolkendeckeProcessor::SyncKnobsWithDevice()
{
    switch (CheckKnobRanges())
    {
        case Ranges::awaited:
            return 0;
        case Ranges::missing:
            return -5;
        case Ranges::known:
            break;
    }

    const auto rows = link->GetRows();

    std::array<bool, knobTotal> movedOnDevice {};
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
    {
        const auto id = DeviceKnobId ((int) k);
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
            // What goes out is what the slider holds: the next snapshot then finds
            // nothing more to send. A value the device was sent already stays at home:
            // a change an open editor left to its main page went out when the knob took
            // it, and its window has closed since.
            SetKnobSlider ((int) k, juce::jlimit (0.0f, 1.0f, globalData->knobValue[k].load()), juce::dontSendNotification);
            currentValues[k] = KnobValue ((int) k);
            if (currentValues[k] != lastSentValues[k])
            {
                lastSentValues[k] = currentValues[k];
                pendingEntries[k] = true;
            }
        }
    }

    if (globalData->switchChanged[0].Take())
    {
        currentValues[lampSwitch] = (float) globalData->switchState[0].load();
        pendingEntries[lampSwitch] = true;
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
        SendKnobRequest (BrightnessPath (globalData->brightness));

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
        if (pendingEntries[k] && ! movedOnDevice[k] && HasRange (rows, DeviceKnobId ((int) k)))
            entries.push_back ((int) k);
    if (pendingEntries[lampSwitch] && HasRange (rows, lampRow))
        entries.push_back (lampSwitch);

    // While the previous batch still waits for the device connection (a device that
    // does not answer holds it for seconds), the changes stay pending and go out
    // together once it is free: batches never pile up.
    const auto now = juce::Time::currentTimeMillis();
    if (entries.empty() || now - globalData->lastKnobSendTimeMs <= sendThrottleMs || link->knobRequestsWaiting > 0)
        return;

    const auto path = BuildKnobPath (entries, rows);
    restorePending = false;
    SendKnobRequest (path);
    globalData->lastKnobSendTimeMs = now;
}

void KlangwolkendeckeProcessor::SendKnobRequest (const std::string& path)
{
    // In the order posted, behind the device requests before it; the answer is not
    // looked at (a failure is logged by the client).
    ++link->knobRequestsWaiting;
    connection.Post ([t = tcpip, l = link, path] {
        --l->knobRequestsWaiting;
        t->GetSite (path, true);
    });
}

std::string KlangwolkendeckeProcessor::BuildKnobPath (const std::vector<int>& entries, const ReportRows& rows)
{
    std::vector<Setting> knobSettings;
    for (const auto entry : entries)
    {
        const auto id = DeviceKnobId (entry);
        knobSettings.push_back ({ id, DeviceValue (rows, id, currentValues[(size_t) entry]) });
        lastSentValues[(size_t) entry] = currentValues[(size_t) entry];
        pendingEntries[(size_t) entry] = false;
    }
    return KnobPath (knobSettings);
}

//==============================================================================
void KlangwolkendeckeProcessor::SendInitialKnobState()
{
    if (CheckKnobRanges() != Ranges::known)
        return;

    const auto rows = link->GetRows();

    // A knob whose row has no range is left to the periodic synchronisation.
    std::vector<int> entries;
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
    {
        if (HasRange (rows, DeviceKnobId ((int) k)))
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
    const auto rows = link->GetRows();

    // The tick runs on the message thread, so the sliders and parameters are
    // safe to touch here without a MessageManagerLock.
    for (size_t k = 0; k < (size_t) profile->knobCount; ++k)
    {
        // A value the host set while no device was there is still to be sent:
        // the knob keeps it, and the synchronisation takes its changed flag.
        const auto id = DeviceKnobId ((int) k);
        if (! HasRange (rows, id) || globalData->knobValueChanged[k].IsSet())
            continue;

        const auto value = juce::jlimit (0.0f, 1.0f, PluginValue (rows, id));
        MoveKnobTellingHost ((int) k, value);
        globalData->knobValue[k] = value;

        // Nothing read here goes back: the slider holds the value, which is what the
        // next snapshot reads, and no changed flag is raised that the synchronisation
        // would take as host automation. Connecting must not move the hardware.
        currentValues[k] = lastSentValues[k] = KnobValue ((int) k);
        pendingEntries[k] = false;
    }

    StoreDeviceMixValue (rows);
    if (HasRange (rows, autoGainRow))
        globalData->SetAutoGain (rows[autoGainRow][rowValue] == 255.0f);
}

void KlangwolkendeckeProcessor::SendAllKnobs()
{
    std::array<float, 6> values {};
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = KnobValue ((int) k);
    SendKnobRequest (SendAllPath (values));
}

//==============================================================================
KlangwolkendeckeProcessor::Ranges KlangwolkendeckeProcessor::CheckKnobRanges()
{
    // The lamp's row tells whether the device has given its knob ranges yet. The
    // reports of the polls that run meanwhile bring them; when none has after
    // 11 x 100 ms, the "/info" answer, which carries the same rows, is asked for once.
    const auto maximum = link->GetRows()[lampRow][rowMaximum];
    const bool lampRangeKnown = maximum >= 0.001f && ! std::isinf (maximum);

    auto answer = link->rangeAnswer.load();
    if (lampRangeKnown || answer == DeviceLink::parsed || answer == DeviceLink::empty)
    {
        rangeDeadlineMs.reset();
        link->rangeAnswer = DeviceLink::notAsked;
        return lampRangeKnown || answer == DeviceLink::parsed ? Ranges::known : Ranges::missing;
    }
    if (answer == DeviceLink::asked)
        return Ranges::awaited;

    const auto now = juce::Time::currentTimeMillis();
    if (! rangeDeadlineMs)
        rangeDeadlineMs = now + rangeWaitRounds * rangeWaitStepMs;
    if (now < *rangeDeadlineMs)
        return Ranges::awaited;

    link->rangeAnswer = DeviceLink::asked;
    connection.Post ([t = tcpip, l = link, generation = link->generation.load()] {
        // A failed request has no answer (the previous one belongs to another request).
        const auto info = t->GetSite ("/info", false) < 0 ? std::string() : t->GetResponse();
        if (info.empty() || ! l->Apply (DeviceReportParser::Parse (info), generation))
            l->rangeAnswer = DeviceLink::empty;
        else
            l->rangeAnswer = DeviceLink::parsed;
    });
    return Ranges::awaited;
}

void KlangwolkendeckeProcessor::MoveKnobTellingHost (int index, float value)
{
    auto* parameter = parameters[(size_t) index];
    const auto clamped = juce::jlimit (0.0f, 1.0f, value);

    // A host still setting the instance up is not called back (the device may answer before a
    // VST2 host has filled in what its callback needs, and on some platforms the tick runs on a
    // thread of the plug-in's own): the knob and the parameter take the value now, the host
    // hears of it once it has set the instance up.
    if (! hostSetUp)
    {
        SetKnobSlider (index, clamped, juce::sendNotificationAsync);
        static_cast<juce::AudioProcessorParameter*> (parameter)->setValue (clamped);
        hostMoveHeld[(size_t) index] = true;
        return;
    }

    // Both plug-in formats learn the value from the managed parameter, inside a
    // change gesture. The knob moves first: a format client that hands the value
    // straight back as a host change (JUCE's VST3 client does while the host is not
    // playing) then finds the knob already there.
    hostMoveHeld[(size_t) index] = false;
    parameter->beginChangeGesture();
    SetKnobSlider (index, clamped, juce::sendNotificationAsync);
    parameter->setValueNotifyingHost (clamped);
    parameter->endChangeGesture();
}

void KlangwolkendeckeProcessor::TellHostHeldKnobMoves()
{
    if (! hostSetUp)
        return;

    // Where the knob stands now: the host may have moved it since.
    for (size_t k = 0; k < hostMoveHeld.size(); ++k)
        if (hostMoveHeld[k])
            MoveKnobTellingHost ((int) k, KnobValue ((int) k));
}

void KlangwolkendeckeProcessor::StoreDeviceMixValue (const ReportRows& rows)
{
    if (! HasRange (rows, mixRow))
        return;

    globalData->deviceMixValue = Truncate (rows[mixRow][rowValue]);
    globalData->deviceMixValueChanged.Raise();
}
