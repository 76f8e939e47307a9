/*
 * Runs one device search: the saved or typed address is tried first, then a discovery broadcast,
 * and every candidate is tested on the finder's own client `candidate` before anything is saved.
 * findDevice drives LoadAndCheck and FindByBroadcast. For each candidate, CheckSocketConnect
 * probes whether it accepts connections and CheckRightDevice classifies its "/dinfo" answer. An
 * accepted device goes through TakeDevice, which hands the address to DeviceTakeOver on the
 * instance's client `tcpip`. An unclear result raises a dialog request in GlobalData, and any
 * other failure ends the search through EndSearch.
 */
#include "DeviceFinder.h"

#include "Broadcast.h"
#include "Core/Conversions.h"
#include "Core/GlobalData.h"
#include "Core/ProductProfile.h"
#include "Core/SafeAndLoad.h"
#include "Core/WriteLog.h"
#include "DeviceAnswer.h"
#include "DeviceQuery.h"
#include "DeviceTakeOver.h"

namespace
{
// Source name for every log line of this file, and also for the DeviceQuery and DeviceTakeOver
// lines it triggers through QueryLog.
const char* const source = "DeviceFinder";
// Shut-down log lines go to the shared log folder, not to the product's folder.
const char* const quitLogFolder = sharedLogFolder;

using Dialog = GlobalData::DialogRequest;

// Turns the raw answer bytes into a juce::String so a too-short answer can be written into the
// log.
juce::String FromWire (const std::string& text)
{
    return TextFromBytes (text);
}
} // namespace

// The members are declared with profile and globalData before candidate, so candidate's
// initialiser sees the moved-in pointers. Declaring candidate first would hand it empty pointers.
DeviceFinder::DeviceFinder (std::shared_ptr<TCPIP> tcpipToUse,
                            std::shared_ptr<Broadcast> broadcastToUse,
                            std::shared_ptr<const ProductProfile> profileToUse,
                            std::shared_ptr<GlobalData> globalDataToUse,
                            std::string typedAddress)
    : profile (std::move (profileToUse)),
      tcpip (std::move (tcpipToUse)),
      broadcast (std::move (broadcastToUse)),
      globalData (std::move (globalDataToUse)),
      addressToTry (std::move (typedAddress)),
      candidate (std::make_shared<SafeAndLoad> (globalData.get(), profile.get()), globalData, profile)
{
}

//==============================================================================
int DeviceFinder::findDevice()
{
    // Only TakeDevice and EndSearch set this back to 0, so it stays 1 on the three outcomes that
    // raise a dialog.
    globalData->deviceSearchRunning = 1;

    // LoadAndCheck only tested the address on the candidate client; nothing is saved until
    // TakeDevice runs.
    const auto saved = LoadAndCheck();
    // The LoadResult itself is passed as the log code.
    WriteLog (saved, "CheckAndLoad Result", source, __LINE__, profile->productName);

    if (saved == savedIsTheDevice)
    {
        WriteLog (35, "Device gefunden ", source, __LINE__, profile->productName);
        // GetIp holds the address LoadAndCheck just checked: the typed one, or the one read from
        // the files.
        TakeDevice (globalData->GetIp());
        return 1;
    }

    // Every saved result other than savedIsTheDevice falls through to the broadcast, including
    // savedIsAnother.
    const auto result = FindByBroadcast();
    switch (result)
    {
        // FindByBroadcast has already taken the device over in this case.
        case broadcastFound:
            WriteLog (35, " Mit Broadcast Device gefunden ", source, __LINE__, profile->productName);
            return 1;

        // The dialog cases return 1 without ending the search: the dialog's answer decides what
        // happens next.
        case oneOtherOfThisProduct:
            globalData->Request (Dialog::whereIsMyFriend).Raise();
            return 1;

        case severalWithoutSerial:
            globalData->Request (Dialog::chooseDevice).Raise();
            return 1;

        case severalWithSerial:
            globalData->Request (Dialog::whereIsMyDevice).Raise();
            return 1;

        // This is the only case that returns -1 without passing the result on; the default case
        // returns oneWrong (-1) or oneUnreachable (-2) as they are.
        case noneFound:
            EndSearch();
            return -1;

        default:
            // One wrong or unreachable device: the search is over all the same, so that
            // nothing waits for it any longer.
            EndSearch();
            return result;
    }
}

// The accepted device becomes the instance's device, the way every change of device goes, and
// the instance counts as connected: the search has identified it.
void DeviceFinder::TakeDevice (const std::string& address)
{
    DeviceTakeOver::Run (*tcpip, *globalData, address, QueryLog());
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
    // A typed address is tried in place of the saved one; like every address, it is saved
    // once its device is taken over.
    if (! addressToTry.empty())
        globalData->SetIp (addressToTry);
    else if (SafeAndLoad (globalData.get(), profile.get()).LoadFiles (1) != 1)
        return addressFileNotRead;

    // Empty when the files held no address. The typed address cannot be empty here, because the
    // branch above only uses a non-empty one.
    const auto saved = globalData->GetIp();
    if (saved.empty())
        return noSavedAddress;

    // Only the candidate client moves to this address; "IP.txt" and the instance's client stay as
    // they are.
    candidate.UseIpWithoutSaving (saved);
    if (CheckSocketConnect() != reachable)
        return savedUnreachable;

    // The saved address counts as candidate 1, so another device's name lands in choiceDeviceNames
    // entry 0.
    const auto identity = CheckRightDevice (1);
    if (identity == rightDevice)
        return savedIsTheDevice;
    // Both requestFailed and wrongAnswer are logged here; they still report savedIsAnother, the
    // same as another device of this product.
    if (identity != otherOfThisProduct)
        WriteLog (121, "Could load a ip and a device is answering but has not the right device name or serien number", source, __LINE__, profile->productName);
    return savedIsAnother;
}

int DeviceFinder::FindByBroadcast()
{
    // A discovery that did not run counts as nothing found, and no further probing is done.
    if (globalData->pleaseExit || broadcast->BroadcastToAllInterfaces() != Broadcast::discoveryRun)
        return noneFound;

    const auto count = broadcast->GetCount();

    if (count == 0)
        return noneFound;

    if (count == 1)
    {
        // The broadcast's list is 1-based.
        const auto address = broadcast->GetIp (1);
        candidate.UseIpWithoutSaving (address);
        if (CheckSocketConnect() != reachable)
            return oneUnreachable;

        const auto identity = CheckRightDevice (1);
        if (identity == rightDevice)
        {
            TakeDevice (address);
            return broadcastFound;
        }
        if (identity == otherOfThisProduct)
        {
            // The question is about this device: the master's device check refills the
            // discovery's list while the question waits for an answer.
            globalData->friendIp.Set (address);
            globalData->Request (Dialog::whereIsMyFriend).Raise();
            return oneOtherOfThisProduct;
        }
        // This covers both wrongAnswer and requestFailed.
        return oneWrong;
    }

    // Unreachable entries are skipped. The first right device is taken at once and ends the loop.
    // Every other device of this product gets its broadcast name at choiceNames index i and,
    // through CheckRightDevice, its dname at choiceDeviceNames index i - 1.
    for (int i = 1; i <= count; ++i)
    {
        const auto address = broadcast->GetIp (i);
        candidate.UseIpWithoutSaving (address);
        const auto reach = CheckSocketConnect();
        if (reach == shuttingDown)
            return oneUnreachable; // no dialog for an instance that is going away
        if (reach != reachable)
            continue;

        const auto identity = CheckRightDevice (i);
        if (identity == rightDevice)
        {
            TakeDevice (address);
            return broadcastFound;
        }
        if (identity == otherOfThisProduct)
            globalData->choiceNames.Set (i, broadcast->GetName (i).toStdString());
    }
    // No device was taken, so the kind of dialog depends only on whether a serial is stored. For
    // example, with three answers and a stored serial the result is severalWithSerial.
    return globalData->GetSerial().empty() ? severalWithoutSerial : severalWithSerial;
}

int DeviceFinder::CheckSocketConnect()
{
    // Up to three probes, with pleaseExit checked before each one. For example, fail, fail,
    // success returns reachable; three failures return unreachable.
    for (int probe = 0; probe < 3; ++probe)
    {
        if (globalData->pleaseExit)
        {
            WriteLog (0, "DeviceFinderForceQuit1", source, __LINE__, quitLogFolder);
            return shuttingDown;
        }
        if (candidate.CheckReachable() > 0)
            return reachable;
    }
    return unreachable;
}

int DeviceFinder::CheckRightDevice (int index)
{
    // The answer is received in one bulk read.
    if (candidate.GetSite ("/dinfo", true) < 0)
        return requestFailed;

    const auto answer = candidate.GetResponse();
    const bool notFound = DeviceAnswer::IsNotFound (answer);
    // Both checks run before Identify, so it only sees an answer that is not an error page and is
    // at least minimumDInfoBytes long.
    const bool tooShort = answer.size() < DeviceAnswer::minimumDInfoBytes;
    if (notFound || tooShort)
    {
        // The probe's result only goes into the log line; it does not change the result.
        const auto probe = candidate.CheckReachable();
        if (notFound)
            WriteLog (101, "Error in CheckRightDevice, find 404", source, __LINE__, profile->productName);
        if (tooShort)
            WriteLog (101,
                      "Error in CheckRightDevice, length is " + juce::String ((int) answer.size()) + " returned = " + FromWire (answer) + " " + juce::String (probe),
                      source,
                      __LINE__,
                      profile->productName);
        return wrongAnswer;
    }

    // Identify compares the answer with the product's type code and the stored serial.
    switch (DeviceAnswer::Identify (answer, profile->typeCode, globalData->GetSerial()))
    {
        case DeviceAnswer::Identity::notThisProduct:
            return wrongAnswer;
        case DeviceAnswer::Identity::searched:
            return rightDevice;
        case DeviceAnswer::Identity::otherOfThisProduct:
            break;
    }

    // index is 1-based, while the names table is 0-based.
    globalData->choiceDeviceNames.Set (index - 1, GetDName (answer));
    return otherOfThisProduct;
}

DeviceQuery::LogSource DeviceFinder::QueryLog() const
{
    // All seven line fields receive this one line number.
    const auto line = __LINE__;
    return { source, profile->productName, line, line, line, line, line, line, line };
}

int DeviceFinder::GetDevicePort()
{
    return DeviceQuery::ReportPort (*tcpip, QueryLog());
}

std::string DeviceFinder::GetSerialFromDevice()
{
    return DeviceQuery::Serial (*tcpip, QueryLog());
}

std::string DeviceFinder::GetDName (const std::string& answer)
{
    // pleaseExit is checked both before and after reading the name, so a shut-down during the read
    // still returns "Exit".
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
    // An answer without a name gives an empty string.
    return name.value_or (std::string());
}
