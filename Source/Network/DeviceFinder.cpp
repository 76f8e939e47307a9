#include "DeviceFinder.h"

#include "Broadcast.h"
#include "Core/Conversions.h"
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Core/SafeAndLoad.h"
#include "Core/WriteLog.h"
#include "DeviceAnswer.h"

namespace
{
const char* const source = "DeviceFinder";
const char* const quitLogFolder = "Nebelhornkapellchen";

// The flags of GlobalData::dialogRequests that the search raises.
constexpr size_t whereIsMyDeviceDialog = 0;
constexpr size_t whereIsMyFriendDialog = 1;
constexpr size_t moreThanOneDeviceDialog = 2;

juce::String FromWire (const std::string& text)
{
    return TextFromBytes (text);
}
} // namespace

DeviceFinder::DeviceFinder (std::shared_ptr<TCPIP> tcpipToUse,
                            std::shared_ptr<Broadcast> broadcastToUse,
                            std::shared_ptr<const ProductProfile> profileToUse,
                            std::shared_ptr<GlobalData> globalDataToUse)
    : profile (std::move (profileToUse)),
      tcpip (std::move (tcpipToUse)),
      broadcast (std::move (broadcastToUse)),
      globalData (std::move (globalDataToUse)),
      candidate (std::make_shared<SafeAndLoad> (globalData.get(), profile.get()), globalData, profile)
{
}

//==============================================================================
int DeviceFinder::findDevice()
{
    globalData->deviceSearchRunning = 1;

    const auto saved = LoadAndCheck();
    WriteLog (saved, "CheckAndLoad Result", source, __LINE__, profile->productName);

    if (saved > 0)
    {
        WriteLog (35, "Device gefunden ", source, __LINE__, profile->productName);
        TakeDevice (globalData->GetIp());
        Connect();
        return 1;
    }

    const auto result = FindByBroadcast();
    switch (result)
    {
        case 1:
            WriteLog (35, " Mit Broadcast Device gefunden ", source, __LINE__, profile->productName);
            Connect();
            return 1;

        case 2:
            globalData->dialogRequests[whereIsMyFriendDialog].Raise();
            return 1;

        case 10:
            globalData->dialogRequests[moreThanOneDeviceDialog].Raise();
            return 1;

        case 12:
            globalData->dialogRequests[whereIsMyDeviceDialog].Raise();
            return 1;

        case -10:
            EndSearch();
            return -1;

        default:
            // One wrong or unreachable device: the search is over all the same, so that
            // nothing waits for it any longer.
            EndSearch();
            return result;
    }
}

void DeviceFinder::TakeDevice (const std::string& address)
{
    tcpip->SetIp (address);
    globalData->SetIp (address);
}

// The taken device's identity is read and the instance counts as connected.
void DeviceFinder::Connect()
{
    // As in the processor's address step: a failed read keeps the serial we know.
    const auto serial = GetSerialFromDevice();
    if (serial != "Error")
        globalData->SetSerial (serial);
    globalData->reportPort = GetDevicePort();
    globalData->SetDeviceFinderDone();
    globalData->SetConnected();
    globalData->deviceSearchRunning = 0;
}

void DeviceFinder::EndSearch()
{
    globalData->SetDeviceFinderDone();
    globalData->deviceSearchRunning = 0;
}

//==============================================================================
int DeviceFinder::LoadAndCheck()
{
    if (SafeAndLoad (globalData.get(), profile.get()).LoadFiles (1) != 1)
        return -4;

    const auto saved = globalData->GetIp();
    if (saved.empty())
        return -3;

    candidate.UseIpWithoutSaving (saved);
    if (CheckSocketConnect() != 1)
        return -2;

    const auto identity = CheckRightDevice (1);
    if (identity == 1)
        return 1;
    if (identity != 2)
        WriteLog (121, "Could load a ip and a device is answering but has not the right device name or serien number", source, __LINE__, profile->productName);
    return -1;
}

int DeviceFinder::FindByBroadcast()
{
    if (globalData->pleaseExit)
        return -10;

    broadcast->BroadcastToAllInterfaces();
    const auto count = broadcast->GetCount();

    if (count == 0)
        return -10;

    if (count == 1)
    {
        const auto address = broadcast->GetIp (1);
        candidate.UseIpWithoutSaving (address);
        if (CheckSocketConnect() != 1)
            return -2;

        const auto identity = CheckRightDevice (1);
        if (identity == 1)
        {
            TakeDevice (address);
            return 1;
        }
        if (identity == 2)
        {
            globalData->dialogRequests[whereIsMyFriendDialog].Raise();
            return 2;
        }
        return -1;
    }

    for (int i = 1; i <= count; ++i)
    {
        const auto address = broadcast->GetIp (i);
        candidate.UseIpWithoutSaving (address);
        const auto reachable = CheckSocketConnect();
        if (reachable == -199)
            return -2; // shutting down: no dialog for an instance that is going away
        if (reachable != 1)
            continue;

        const auto identity = CheckRightDevice (i);
        if (identity == 1)
        {
            TakeDevice (address);
            return 1;
        }
        if (identity == 2)
            globalData->choiceNames.Set (i, broadcast->GetName (i).toStdString());
    }
    return globalData->GetSerial().empty() ? 10 : 12;
}

int DeviceFinder::CheckSocketConnect()
{
    for (int probe = 0; probe < 3; ++probe)
    {
        if (globalData->pleaseExit)
        {
            WriteLog (0, "DeviceFinderForceQuit1", source, __LINE__, quitLogFolder);
            return -199;
        }
        if (candidate.CheckReachable() > 0)
            return 1;
    }
    return -1;
}

int DeviceFinder::CheckRightDevice (int index)
{
    if (candidate.GetSite ("/dinfo", true) < 0)
        return -2;

    const auto answer = candidate.GetResponse();
    const bool notFound = DeviceAnswer::IsNotFound (answer);
    const bool tooShort = answer.size() < DeviceAnswer::minimumDInfoBytes;
    if (notFound || tooShort)
    {
        const auto probe = candidate.CheckReachable();
        if (notFound)
            WriteLog (101, "Error in CheckRightDevice, find 404", source, __LINE__, profile->productName);
        if (tooShort)
            WriteLog (101,
                      "Error in CheckRightDevice, length is " + juce::String ((int) answer.size()) + " returned = " + FromWire (answer) + " " + juce::String (probe),
                      source,
                      __LINE__,
                      profile->productName);
        return -1;
    }

    const bool thisProduct = answer.find (profile->typeCode) != std::string::npos;
    const auto serial = globalData->GetSerial();
    if (serial.empty())
        return thisProduct ? 1 : -1;
    if (! thisProduct)
        return -1;
    if (answer.find (serial) != std::string::npos)
        return 1;

    globalData->choiceDeviceNames.Set (index - 1, GetDName (answer));
    return 2;
}

int DeviceFinder::GetDevicePort()
{
    // A failed request has no answer: the client's last one belongs to another request.
    const auto result = tcpip->GetSite ("/info", false);
    const auto answer = result < 0 ? std::string() : tcpip->GetResponse();
    const bool notFound = DeviceAnswer::IsNotFound (answer);

    if (result < 0 || notFound || answer.size() < DeviceAnswer::minimumInfoBytes)
    {
        const auto probe = juce::String (tcpip->CheckReachable());
        if (result < 0)
            WriteLog (101, "Error in GetDevicePort, result < 0 " + probe, source, __LINE__, profile->productName);
        if (notFound)
            WriteLog (101, "Error in GetDevicePort, find 404 " + probe, source, __LINE__, profile->productName);
        if (answer.size() < DeviceAnswer::minimumDInfoBytes)
            WriteLog (101,
                      "Error in CheckDeviceSequenz, length is " + juce::String ((int) answer.size()) + " returned = " + FromWire (answer) + " " + probe,
                      source,
                      __LINE__,
                      profile->productName);
    }

    if (result < 0)
        return 0; // asked for again by the processor

    if (! DeviceAnswer::HasPortKey (answer))
        WriteLog (99999, "ACHTUNG PORT NICHT GEFUNDEN", source, __LINE__, quitLogFolder);

    return DeviceAnswer::ReadReportPort (answer).value_or (0);
}

std::string DeviceFinder::GetSerialFromDevice()
{
    const auto result = tcpip->GetSite ("/dinfo", true);
    const auto answer = result < 0 ? std::string() : tcpip->GetResponse();
    const bool notFound = DeviceAnswer::IsNotFound (answer);
    const bool tooShort = answer.size() < DeviceAnswer::minimumDInfoBytes;

    if (result < 0 || notFound || tooShort)
    {
        const auto probe = juce::String (tcpip->CheckReachable());
        if (result < 0)
            WriteLog (101, "Error in GetSerialFromDevice, result < 0 " + probe, source, __LINE__, profile->productName);
        if (notFound)
            WriteLog (101, "Error in GetSerialFromDevice, find 404 " + probe, source, __LINE__, profile->productName);
        if (tooShort)
            WriteLog (101,
                      "Error in GetSerialFromDevice, length is " + juce::String ((int) answer.size()) + " returned = " + FromWire (answer) + " " + probe,
                      source,
                      __LINE__,
                      profile->productName);
        return "Error";
    }

    return DeviceAnswer::ReadSerial (answer).value_or ("Error");
}

std::string DeviceFinder::GetDName (const std::string& answer)
{
    if (globalData->pleaseExit)
    {
        WriteLog (0, "DeviceFinderForceQuit2", source, __LINE__, quitLogFolder);
        return "Exit";
    }

    const auto name = DeviceAnswer::ReadDeviceName (answer);

    if (globalData->pleaseExit)
    {
        WriteLog (0, "DeviceFinderForceQuit3", source, __LINE__, quitLogFolder);
        return "Exit";
    }
    return name.value_or (std::string());
}
