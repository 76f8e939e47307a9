#include "DeviceTakeOver.h"

#include "Core/GlobalData.h"
#include "Core/WriteLog.h"
#include "TCPIP.h"

namespace DeviceTakeOver
{
bool Run (TCPIP& client, GlobalData& globalData, const std::string& address, const DeviceQuery::LogSource& log)
{
    if (globalData.pleaseExit)
        return false;

    client.SetIp (address);
    globalData.SetIp (address);

    // Storing "Error" would reach "GuiSettings.txt", and the device would never be
    // recognised again.
    const auto serial = DeviceQuery::Serial (client, log);
    const bool identified = serial != "Error";
    if (identified)
        globalData.SetSerial (serial);
    else
        WriteLog (101, "Serial not read, keeping " + juce::String (globalData.GetSerial()), log.source, __LINE__, log.logFolder);

    // The previous device's port would leave the new device's reports unheard.
    globalData.reportPort = DeviceQuery::ReportPort (client, log);

    globalData.deviceTakenOver.Raise();
    globalData.connectionChanged.Raise();
    return identified;
}
} // namespace DeviceTakeOver
