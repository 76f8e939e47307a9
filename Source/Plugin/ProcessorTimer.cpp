// The processor's 5 ms tick: it carries out the requests left in GlobalData and
// drives the device connection, whose worker makes every device request.
#include "PluginProcessor.h"

#include "Core/WriteLog.h"
#include "Network/Broadcast.h"
#include "Network/DeviceQuery.h"
#include "Network/DeviceTakeOver.h"
#include "UI/KWDWaveMeter.h"
#include "UI/RoundMeter.h"

//==============================================================================
void KlangwolkendeckeProcessor::Tick()
{
    tickRunning = true;
    ApplyHostValues();
    TellHostHeldKnobMoves();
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

    // Whoever took the new device over (search, hand-out or this tick's own step).
    if (globalData->deviceTakenOver.Take())
        ForgetPreviousDevice();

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
    // The previous device stops counting at once; the take-over, on the device connection
    // behind the requests posted before, forgets it once more when it is done.
    ForgetPreviousDevice();

    connection.Post ([address = globalData->GetIp(), t = tcpip, g = globalData, log = QueryLog()] {
        const bool identified = DeviceTakeOver::Run (*t, *g, address, log);

        // A device that has identified itself counts as connected, so its values are adopted
        // and knob synchronisation starts, also for an instance that had lost its device or
        // never had one; one that did not answer leaves the instance as it was. The person
        // chose it (in a dialog or from the menu), so it is kept: its serial goes into
        // "GuiSettings.txt" now, and the next start finds it without asking again.
        if (identified)
        {
            g->WriteGuiSettings();
            g->SetConnected();
        }

        // The search that asked for a choice in a dialog is over either way.
        if (g->choiceTakeOver.Take())
            g->SetDeviceFinderDone();
    });
}

void KlangwolkendeckeProcessor::ForgetPreviousDevice()
{
    // Its rows are emptied and what a poll started before brings is dropped, so the new
    // device's own values are adopted from its first report and none of the old one's are sent.
    link->BeginNewAddress();
    awaitingFirstReport = false;
    rangeDeadlineMs.reset();
}

void KlangwolkendeckeProcessor::SynchroniseWithDevice()
{
    // Everything waits for the poll in flight: its report decides what comes next.
    if (link->meterPollRunning)
        return;

    // Until the device's first report the plug-in takes the device's values.
    if (awaitingFirstReport.exchange (false) && link->reportReceived && ! restorePending && ! globalData->deactivate)
        AdoptDeviceKnobValues();

    // A restored host state goes to the device in full first (not while deactivated).
    if (restorePending && ! globalData->deactivate)
    {
        SnapshotKnobValues();
        SendInitialKnobState();
        StartDeviceCheck();
        if (restorePending)
        {
            // The device's knob ranges are still awaited: its reports bring them.
            EnsureReportPort();
            StartMeterPoll();
            return;
        }
    }

    if (link->reportReceived)
    {
        if (! knobsCreated || restorePending)
            return;

        EnsureReportPort();
        SnapshotKnobValues();
        SyncKnobsWithDevice();
        StartMeterPoll();
    }
    else if (! globalData->deactivate)
    {
        if (! restorePending)
        {
            EnsureReportPort();
            awaitingFirstReport = true;
            StartMeterPoll();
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
    if (globalData->reportPort != 0 || link->portQueryRunning.exchange (true))
        return;

    connection.Post ([t = tcpip, g = globalData, l = link, log = QueryLog()] {
        g->reportPort = DeviceQuery::ReportPort (*t, log);
        l->portQueryRunning = false;
    });
}

void KlangwolkendeckeProcessor::StartMeterPoll()
{
    link->meterPollRunning = true;
    PostReportPoll ([l = link] { l->meterPollRunning = false; });
}

void KlangwolkendeckeProcessor::PostReportPoll (std::function<void()> finished)
{
    // Cleared however the poll ends, or the synchronisation would stop for good.
    struct FinishWhenDone
    {
        std::function<void()> finished;
        ~FinishWhenDone() { finished(); }
    };

    auto source = [g = globalData] { return DeviceConnection::ReportSource { g->reportPort, g->GetIp() }; };
    auto done = [l = link, generation = link->generation.load(), finished] (std::vector<std::string> reports) -> DeviceConnection::Job {
        if (! l->TakeReports (reports, generation))
        {
            finished();
            return {};
        }
        // The probe may take seconds: it runs on the instance's worker.
        return [l, finished] {
            const FinishWhenDone finishWhenDone { finished };
            l->WatchConnection();
        };
    };
    connection.Poll (std::move (source), std::move (done), Broadcast::reportWindowMs);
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
DeviceQuery::LogSource KlangwolkendeckeProcessor::QueryLog() const
{
    return { "PluginProcessor", profile->productName, 445, 447, 449, 455, 66, 68, 70 };
}

int KlangwolkendeckeProcessor::GetDevicePort()
{
    return DeviceQuery::ReportPort (*tcpip, QueryLog());
}

std::string KlangwolkendeckeProcessor::GetSerialFromDevice()
{
    return DeviceQuery::Serial (*tcpip, QueryLog());
}
