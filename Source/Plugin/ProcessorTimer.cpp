// The processor's 5 ms tick: it carries out the requests left in GlobalData and
// drives the device connection; the two device queries and the meter-poll worker.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Core/DetachedWorker.h"
#include "Network/DeviceAnswer.h"
#include "UI/KWDWaveMeter.h"
#include "UI/RoundMeter.h"
#include "Core/WriteLog.h"

namespace
{
// The log lines of one device query, for a failed request, an error page and
// an answer too short to hold what is asked for.
struct FailureLines
{
    const char* failedText;
    int failedLine;
    const char* notFoundText;
    int notFoundLine;
    const char* tooShortText;
    int tooShortLine;
};

struct PageAnswer
{
    bool requestFailed = false;
    bool usable = false;
    std::string text;
};

// Asks the device for a page and judges the answer; a failed request has no
// answer (never the previous one, which belongs to another request).
PageAnswer AskDevice (TCPIP& client, const std::string& logFolder, const char* page, bool bulk, size_t minimumLength, const FailureLines& lines)
{
    PageAnswer answer;
    answer.requestFailed = client.GetSite (page, bulk) < 0;
    if (! answer.requestFailed)
        answer.text = client.GetResponse();

    const bool notFound = DeviceAnswer::IsNotFound (answer.text);
    answer.usable = ! answer.requestFailed && ! notFound && answer.text.size() >= minimumLength;
    if (answer.usable)
        return answer;

    const auto reachable = juce::String (client.CheckReachable());
    if (answer.requestFailed)
        WriteLog (101, lines.failedText + reachable, "PluginProcessor", lines.failedLine, logFolder);
    else if (notFound)
        WriteLog (101, lines.notFoundText + reachable, "PluginProcessor", lines.notFoundLine, logFolder);
    else if (answer.text.size() < 200)
        WriteLog (101, lines.tooShortText + juce::String ((int) answer.text.size()) + " returned = " + TextFromBytes (answer.text) + " " + reachable, "PluginProcessor", lines.tooShortLine, logFolder);
    return answer;
}
} // namespace

//==============================================================================
void KlangwolkendeckeProcessor::Tick()
{
    tickRunning = true;
    RunTickSteps();
    FeedMeters();
    tickRunning = false;
}

void KlangwolkendeckeProcessor::RunTickSteps()
{
    // Switching the plug-in on again sends everything; nothing else this tick.
    if (globalData->sendAllKnobsRequest.Take())
    {
        SendAllKnobs();
        return;
    }

    if (globalData->loadPresetRequest.Take())
        LoadCustomPreset (globalData->presetLoadPath.Get());

    if (globalData->savePresetRequest.Take())
        SafeCustomPreset();

    if (globalData->newIpRequest.Take())
        TakeNewDeviceAddress();

    if (globalData->connected.IsSet())
        SynchroniseWithDevice();

    if (! link->reportReceived)
    {
        StartAutomaticDeviceSearch();
        CreateKnobsAndParameters();
    }

    // The master also checks once its own search is over without a device.
    StartDeviceCheck();
}

void KlangwolkendeckeProcessor::TakeNewDeviceAddress()
{
    tcpip->SetIp (globalData->GetIp());

    // A device that does not answer keeps the serial we know: storing "Error"
    // would reach "GuiSettings.txt" and the device would never be recognised again.
    const auto serial = GetSerialFromDevice();
    if (serial != "Error")
        globalData->SetSerial (serial);
    else
        WriteLog (101, "Serial not read, keeping " + juce::String (globalData->GetSerial()), "PluginProcessor", __LINE__, profile->productName);

    globalData->reportPort = GetDevicePort();
    link->reportReceived = false;

    // A device the user chose counts as connected once it has identified itself, so reports
    // and knob synchronisation start; a search that waited for the choice is over either way.
    if (serial != "Error")
        globalData->SetConnected();
    if (globalData->deviceFinderPending)
        globalData->SetDeviceFinderDone();
}

void KlangwolkendeckeProcessor::SynchroniseWithDevice()
{
    // A restored host state goes to the device in full first (not while deactivated).
    // The tick's own polls leave the meter-poll flag to the worker that owns it.
    if (restorePending && ! globalData->deactivate)
    {
        PollDeviceReport();
        SnapshotKnobValues();
        SendInitialKnobState();
        StartDeviceCheck();
    }

    if (link->reportReceived)
    {
        if (link->meterPollRunning || ! knobsCreated || restorePending)
            return;

        EnsureReportPort();
        link->meterPollRunning = true;
        SnapshotKnobValues();
        SyncKnobsWithDevice();
        StartMeterPoll();
    }
    else if (! globalData->deactivate)
    {
        // Until the device's first report the plug-in takes the device's values.
        if (! restorePending)
        {
            EnsureReportPort();
            PollDeviceReport();
            AdoptDeviceKnobValues();
        }
        StartDeviceCheck();
    }
    else if (StartDeviceCheck())
    {
        // A deactivated master synchronises from here on without taking the
        // device's values.
        link->reportReceived = true;
    }
}

void KlangwolkendeckeProcessor::EnsureReportPort()
{
    if (globalData->reportPort == 0)
        globalData->reportPort = GetDevicePort();
}

void KlangwolkendeckeProcessor::StartMeterPoll()
{
    // When no thread can be started the next tick tries again.
    if (! DetachedWorker::Start ("Meter Poll", [l = link] { MeterPollThread (l); }))
        link->meterPollRunning = false;
}

void KlangwolkendeckeProcessor::MeterPollThread (std::shared_ptr<DeviceLink> link)
{
    // Cleared however the poll ends, or the synchronisation would stop for good.
    struct ClearWhenDone
    {
        DeviceLink& running;
        ~ClearWhenDone() { running.meterPollRunning = false; }
    } clearWhenDone { *link };

    link->Poll();
}

void KlangwolkendeckeProcessor::FeedMeters()
{
    for (const auto& levels : link->TakeMeterLevels())
    {
        if (levels.toRoundMeter)
            roundMeter->SetLevels (levels.level1, levels.level2);
        if (waveMeter != nullptr)
            waveMeter->PushSamples (levels.level1, levels.level2);
    }
}

//==============================================================================
int KlangwolkendeckeProcessor::GetDevicePort()
{
    const FailureLines lines { "Error in GetDevicePort, result < 0 ", 445, "Error in GetDevicePort, find 404 ", 447, "Error in CheckDeviceSequenz, length is ", 449 };
    const auto answer = AskDevice (*tcpip, profile->productName, "/info", false, DeviceAnswer::minimumInfoBytes, lines);
    if (answer.requestFailed)
        return 0;

    if (! DeviceAnswer::HasPortKey (answer.text))
        WriteLog (99999, "ACHTUNG PORT NICHT GEFUNDEN", "PluginProcessor", 455, "Nebelhornkapellchen");
    return DeviceAnswer::ReadReportPort (answer.text).value_or (0);
}

std::string KlangwolkendeckeProcessor::GetSerialFromDevice()
{
    const FailureLines lines { "Error in GetSerialFromDevice, result < 0 ", 66, "Error in GetSerialFromDevice, find 404 ", 68, "Error in GetSerialFromDevice, length is ", 70 };
    const auto answer = AskDevice (*tcpip, profile->productName, "/dinfo", true, DeviceAnswer::minimumDInfoBytes, lines);
    if (! answer.usable)
        return "Error";
    return DeviceAnswer::ReadSerial (answer.text).value_or ("Error");
}
