/*
 * Puts both device questions through one helper, Ask, which sends the request on the given client,
 * judges the answer and logs every failure that applies. ReportPort and Serial then read their
 * value from the answer. The caller's LogSource supplies the source name, the folder and the line
 * numbers of these log lines.
 */
#include "DeviceQuery.h"

#include "Core/Conversions.h"
#include "Core/WriteLog.h"
#include "DeviceAnswer.h"
#include "TCPIP.h"

namespace
{
// A log text together with the line number it is reported under.
struct Failure
{
    const char* text;
    int line;
};

// requestFailed tells a missing answer apart from an unusable one; text stays empty when the
// request failed.
struct Answer
{
    bool requestFailed = false;
    bool usable = false;
    std::string text;
};

// Asks for a page and judges the answer; an unusable one is logged (every line that
// applies, each followed by the probe's result).
Answer Ask (TCPIP& client, const char* page, bool bulk, size_t minimumBytes, const DeviceQuery::LogSource& log, Failure failed, Failure notFound, Failure tooShort)
{
    Answer answer;
    // The response is read only on success, so a failed request never picks up the client's
    // previous answer.
    answer.requestFailed = client.GetSite (page, bulk) < 0;
    if (! answer.requestFailed)
        answer.text = client.GetResponse();

    const bool isNotFound = DeviceAnswer::IsNotFound (answer.text);
    answer.usable = ! answer.requestFailed && ! isNotFound && answer.text.size() >= minimumBytes;
    if (answer.usable)
        return answer;

    // The client is probed only for an unusable answer, and its result is appended to each log
    // line.
    const auto probe = juce::String (client.CheckReachable());
    if (answer.requestFailed)
        WriteLog (101, failed.text + probe, log.source, failed.line, log.logFolder);
    if (isNotFound)
        WriteLog (101, notFound.text + probe, log.source, notFound.line, log.logFolder);
    // An empty text, as after a failed request, is logged here too. For example, 0 bytes gives
    // "length is 0 returned = " followed by the probe result.
    if (answer.text.size() < DeviceAnswer::minimumDInfoBytes)
        WriteLog (101,
                  tooShort.text + juce::String ((int) answer.text.size()) + " returned = " + TextFromBytes (answer.text) + " " + probe,
                  log.source,
                  tooShort.line,
                  log.logFolder);
    return answer;
}
} // namespace

namespace DeviceQuery
{
int ReportPort (TCPIP& client, const LogSource& log)
{
    const auto answer = Ask (client,
                             "/info",
                             false,
                             DeviceAnswer::minimumInfoBytes,
                             log,
                             { "Error in GetDevicePort, result < 0 ", log.portFailedLine },
                             { "Error in GetDevicePort, find 404 ", log.portNotFoundLine },
                             { "Error in CheckDeviceSequenz, length is ", log.portTooShortLine });
    // Only a failed request returns 0 straight away; an answer that arrived but was judged
    // unusable still goes to ReadReportPort.
    if (answer.requestFailed)
        return 0;

    // This line goes to the shared log folder, not to the caller's folder.
    if (! DeviceAnswer::HasPortKey (answer.text))
        WriteLog (99999, "ACHTUNG PORT NICHT GEFUNDEN", log.source, log.portKeyMissingLine, sharedLogFolder);
    return DeviceAnswer::ReadReportPort (answer.text).value_or (0);
}

std::string Serial (TCPIP& client, const LogSource& log)
{
    const auto answer = Ask (client,
                             "/dinfo",
                             true,
                             DeviceAnswer::minimumDInfoBytes,
                             log,
                             { "Error in GetSerialFromDevice, result < 0 ", log.serialFailedLine },
                             { "Error in GetSerialFromDevice, find 404 ", log.serialNotFoundLine },
                             { "Error in GetSerialFromDevice, length is ", log.serialTooShortLine });
    // An answer that arrived is judged again by SerialFromAnswer, which gives "Error" when it is
    // unusable.
    return answer.requestFailed ? "Error" : SerialFromAnswer (answer.text);
}

std::string SerialFromAnswer (const std::string& answer)
{
    if (! DeviceAnswer::IsUsableDInfo (answer))
        return "Error";
    return DeviceAnswer::ReadSerial (answer).value_or ("Error");
}
} // namespace DeviceQuery
