// The device report on the processor's side: storing what the parser read, the
// meter feed, the report poll and the connection watch.
#include "PluginProcessor.h"

#include <future>

namespace
{
constexpr int emptyPollsBeforeProbe = 10;
constexpr int mainPage = 4;
constexpr int deviceNotFoundPage = 5;

// Feeds enough levels for a second of reports; older ones are dropped when the
// tick does not take them.
constexpr size_t maxWaitingLevels = 256;

// Shared by every instance in the process: a report with both levels 0 has
// been shown on a round meter.
std::atomic<bool> zeroLevelShown { false };
} // namespace

//==============================================================================
KlangwolkendeckeProcessor::DeviceLink::DeviceLink (std::shared_ptr<GlobalData> globalDataToUse,
                                                   std::shared_ptr<TCPIP> clientToUse)
    : globalData (std::move (globalDataToUse)),
      tcpip (std::move (clientToUse))
{
}

bool KlangwolkendeckeProcessor::DeviceLink::Apply (const DeviceReportParser::Report& report, unsigned addressGeneration)
{
    const std::lock_guard<std::mutex> lock (reportLock);

    // A poll started under the previous address must not hand the old device's
    // values to the new one.
    if (addressGeneration != generation)
        return false;

    rows = report.rows;

    // An all-zero report is shown once per process; later ones pause the meters.
    MeterLevels levels { report.level1, report.level2, false };
    const bool bothZero = levels.level1 == 0.0f && levels.level2 == 0.0f;
    if (! bothZero || ! zeroLevelShown.exchange (true))
        levels.toRoundMeter = true;
    else if (reportReceived)
        return true;

    Feed (levels);
    reportReceived = true;
    return true;
}

bool KlangwolkendeckeProcessor::DeviceLink::TakeReports (const std::vector<std::string>& reports, unsigned addressGeneration)
{
    for (const auto& text : reports)
        Apply (DeviceReportParser::Parse (text), addressGeneration);

    if (reports.empty())
        ++emptyPollCount;

    return emptyPollCount > emptyPollsBeforeProbe;
}

unsigned KlangwolkendeckeProcessor::DeviceLink::BeginNewAddress()
{
    const std::lock_guard<std::mutex> lock (reportLock);
    rows = {};
    reportReceived = false;
    rangeAnswer = notAsked;
    return ++generation;
}

void KlangwolkendeckeProcessor::DeviceLink::WatchConnection()
{
    if (tcpip->CheckReachable() <= 0)
    {
        // An open editor on its main page shows the device-not-found page.
        auto page = mainPage;
        if (editorOpen)
            globalData->displayState.compare_exchange_strong (page, deviceNotFoundPage);
        globalData->repaintRequest.Raise();

        // The report is forgotten with the device: an instance that becomes the
        // master later still starts its own search and device check.
        reportReceived = false;
        globalData->connected.Clear();
    }
    emptyPollCount = 0;
}

KlangwolkendeckeProcessor::ReportRows KlangwolkendeckeProcessor::DeviceLink::GetRows() const
{
    const std::lock_guard<std::mutex> lock (reportLock);
    return rows;
}

void KlangwolkendeckeProcessor::DeviceLink::Feed (MeterLevels levels)
{
    const std::lock_guard<std::mutex> lock (feedLock);
    if (meterFeed.size() >= maxWaitingLevels)
        meterFeed.erase (meterFeed.begin());
    meterFeed.push_back (levels);
}

std::vector<KlangwolkendeckeProcessor::MeterLevels> KlangwolkendeckeProcessor::DeviceLink::TakeMeterLevels()
{
    const std::lock_guard<std::mutex> lock (feedLock);
    return std::exchange (meterFeed, {});
}

//==============================================================================
void KlangwolkendeckeProcessor::ParseDeviceReport (std::string report)
{
    link->Apply (DeviceReportParser::Parse (std::move (report)), link->generation);
}

void KlangwolkendeckeProcessor::PollDeviceReport()
{
    jassert (! juce::MessageManager::getInstance()->isThisTheMessageThread());

    auto done = std::make_shared<std::promise<void>>();
    auto polled = done->get_future();
    PostReportPoll ([done] { done->set_value(); });
    polled.wait_for (std::chrono::seconds (10));
}

KlangwolkendeckeProcessor::ReportRows KlangwolkendeckeProcessor::GetReportRows() const
{
    return link->GetRows();
}

bool KlangwolkendeckeProcessor::IsReportReceived() const noexcept
{
    return link->reportReceived && ! awaitingFirstReport;
}
