// The device report: its parser, the level computation, the report poll and
// the connection watch.
#include "PluginProcessor.h"

#include "Core/Conversions.h"
#include "Network/Broadcast.h"

namespace
{
constexpr int reportedRows = 10;
constexpr int valuesPerRow = 5;
constexpr int levelPairs = 64;
constexpr int emptyPollsBeforeProbe = 10;
constexpr int mainPage = 4;
constexpr int deviceNotFoundPage = 5;

// Feeds enough levels for a second of reports; older ones are dropped when the
// tick does not take them.
constexpr size_t maxWaitingLevels = 256;

// Shared by every instance in the process: a report with both levels 0 has
// been shown on a round meter.
std::atomic<bool> zeroLevelShown { false };

// The parser works on what is left of the text: each step drops what it read.
// A step that wants more than is left drops what is there.
void Drop (std::string& text, size_t count)
{
    text.erase (0, std::min (count, text.size()));
}

// One row value: the token before the next ",", then the token, the comma and
// the separator after it are dropped (one character when no comma is left).
int TakeRowValue (std::string& text)
{
    const auto comma = text.find (',');
    const auto value = StringToInt (text.substr (0, comma));
    Drop (text, comma == std::string::npos ? 1 : comma + 2);
    return value;
}

// One level pair "a,b]" with the two separator characters after it.
std::pair<int, int> TakeLevelPair (std::string& text)
{
    const auto comma = text.find (',');
    const auto a = StringToInt (text.substr (0, comma));
    const auto b = comma == std::string::npos ? 0 : StringToInt (text.substr (comma + 1));
    const auto close = text.find (']');
    Drop (text, close == std::string::npos ? 2 : close + 3);
    return { a, b };
}

// Everything before the first "{", then the quoted name and one separator.
void DropPrefixAndName (std::string& text)
{
    const auto brace = text.find ('{');
    Drop (text, brace);

    const auto firstQuote = text.find ('"');
    const auto secondQuote = firstQuote == std::string::npos ? std::string::npos : text.find ('"', firstQuote + 1);
    Drop (text, secondQuote == std::string::npos ? text.size() : secondQuote + 1);
    Drop (text, firstQuote);
}
} // namespace

//==============================================================================
KlangwolkendeckeProcessor::DeviceLink::DeviceLink (std::shared_ptr<GlobalData> globalDataToUse,
                                                   std::shared_ptr<TCPIP> clientToUse,
                                                   std::shared_ptr<Broadcast> broadcastToUse)
    : globalData (std::move (globalDataToUse)),
      tcpip (std::move (clientToUse)),
      broadcast (std::move (broadcastToUse))
{
}

void KlangwolkendeckeProcessor::DeviceLink::Parse (std::string text)
{
    DropPrefixAndName (text);
    const auto rowsStart = text.find ("[[");
    if (rowsStart <= 1)
        Drop (text, rowsStart + 2);

    auto parsedRows = ReportRows {};
    for (int row = 0; row < reportedRows; ++row)
        for (int field = 0; field < valuesPerRow; ++field)
            parsedRows[(size_t) row][(size_t) field] = (float) TakeRowValue (text);
    rows.Set (parsedRows);

    const auto levelsStart = text.find ("[[");
    Drop (text, levelsStart == std::string::npos ? 1 : levelsStart + 2);

    // In float32 and in this order: each sample / 1000 * 70, summed, times 1/64.
    float sum1 = 0.0f, sum2 = 0.0f;
    for (int pair = 0; pair < levelPairs; ++pair)
    {
        const auto [a, b] = TakeLevelPair (text);
        sum1 += (float) a / 1000.0f * 70.0f;
        sum2 += (float) b / 1000.0f * 70.0f;
    }
    MeterLevels levels { sum1 * (1.0f / 64.0f), sum2 * (1.0f / 64.0f), false };

    // An all-zero report is shown once per process; later ones pause the meters.
    const bool bothZero = levels.level1 == 0.0f && levels.level2 == 0.0f;
    if (! bothZero || ! zeroLevelShown.exchange (true))
        levels.toRoundMeter = true;
    else if (reportReceived)
        return;

    Feed (levels);
    reportReceived = true;
}

void KlangwolkendeckeProcessor::DeviceLink::Poll()
{
    const auto report = broadcast->ReceiveDeviceReport (globalData->GetIp());
    if (! report.empty())
        Parse (report);
    else
        ++emptyPollCount;

    if (emptyPollCount > emptyPollsBeforeProbe)
        WatchConnection();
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
        globalData->connected.Clear();
    }
    emptyPollCount = 0;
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
    link->Parse (std::move (report));
}

void KlangwolkendeckeProcessor::PollDeviceReport()
{
    link->Poll();
}

KlangwolkendeckeProcessor::ReportRows KlangwolkendeckeProcessor::GetReportRows() const
{
    return link->rows.Get();
}

bool KlangwolkendeckeProcessor::IsReportReceived() const noexcept
{
    return link->reportReceived;
}
