#pragma once

#include "Network/DeviceQuery.h"
#include "Network/TCPIP.h"

#include <memory>
#include <string>

class Broadcast;
class GlobalData;
struct ProductProfile;

/** One device search: the address saved in "IP.txt" (or one the user typed) first, then a
    discovery broadcast; every candidate is identified by its "/dinfo" answer (the product's
    type code and, once one is stored, the serial number). The device it accepts is taken over
    as every new device is (DeviceTakeOver) and the instance counts as connected; where the
    choice is not clear it raises one of the editor's dialog requests in
    GlobalData::dialogRequests; otherwise it ends the search as failed. Candidates are tested on a client of its own, so "IP.txt" and the instance's
    client change only for the device it accepts.

    A search thread creates one per search, calls findDevice once and deletes it. It holds
    what it uses by shared ownership. Worker threads only: every call may block on the
    network (each step within the time limits of TCPIP and Broadcast), and every step ends
    early once GlobalData::pleaseExit is set. */
class DeviceFinder
{
public:
    /** What LoadAndCheck finds at the saved address. */
    enum LoadResult
    {
        savedIsTheDevice = 1,
        savedIsAnother = -1,   // another or a wrong device answers
        savedUnreachable = -2, // or shut-down
        noSavedAddress = -3,
        addressFileNotRead = -4
    };

    /** What FindByBroadcast finds. */
    enum BroadcastResult
    {
        broadcastFound = 1,        // and taken
        oneOtherOfThisProduct = 2, // one device of this product with another serial
        severalWithoutSerial = 10, // several devices and none taken, no serial stored
        severalWithSerial = 12,    // the same with a serial stored
        oneWrong = -1,             // one device that is not the right one
        oneUnreachable = -2,
        noneFound = -10
    };

    /** Whether a candidate accepts connections. */
    enum ReachResult
    {
        reachable = 1,
        unreachable = -1, // after 3 probes
        shuttingDown = -199
    };

    /** What a candidate's "/dinfo" says. */
    enum IdentityResult
    {
        rightDevice = 1,
        otherOfThisProduct = 2,
        wrongAnswer = -1, // a failed answer or not this product
        requestFailed = -2
    };

    DeviceFinder (std::shared_ptr<TCPIP> tcpipToUse,
                  std::shared_ptr<Broadcast> broadcastToUse,
                  std::shared_ptr<const ProductProfile> profileToUse,
                  std::shared_ptr<GlobalData> globalDataToUse,
                  std::string typedAddress = {});

    /** The whole search. 1 when the device was found or a dialog was requested; -1 or -2 when
        not. Every outcome that requests no dialog ends the search (GlobalData::deviceFinderPending
        cleared, GlobalData::deviceSearchRunning 0). */
    int findDevice();

    /** The saved address: a LoadResult. */
    int LoadAndCheck();

    /** The discovery: a BroadcastResult. */
    int FindByBroadcast();

    /** The candidate: a ReachResult. */
    int CheckSocketConnect();

    /** The candidate's "/dinfo": an IdentityResult; for another device of this product its
        name becomes choiceDeviceNames entry index - 1. index is the candidate's 1-based number. */
    int CheckRightDevice (int index);

    /** The report port from the device's "/info" (0 when the answer holds none). */
    int GetDevicePort();

    /** The 10-character serial from the device's "/dinfo", or "Error". */
    std::string GetSerialFromDevice();

    /** The "dname" value of a "/dinfo" answer, or "Exit" during shut-down. */
    std::string GetDName (const std::string& answer);

private:
    //==============================================================================
    void TakeDevice (const std::string& address);
    void EndSearch();
    DeviceQuery::LogSource QueryLog() const;

    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<TCPIP> tcpip;
    std::shared_ptr<Broadcast> broadcast;
    std::shared_ptr<GlobalData> globalData;

    // The address the user typed, tried first in place of the saved one; empty for none.
    const std::string addressToTry;

    // Tests candidate addresses; it never saves one.
    TCPIP candidate;
};
