#pragma once

#include "Network/TCPIP.h"

#include <memory>
#include <string>

class Broadcast;
class GlobalData;
struct ProductProfile;

/** One device search: the address saved in "IP.txt" first, then a discovery broadcast; every
    candidate is identified by its "/dinfo" answer (the product's type code and, once one is
    stored, the serial number). The device it accepts becomes the instance's device (saved,
    serial and report port read, connected); where the choice is not clear it raises one of
    the editor's dialog requests in GlobalData::dialogRequests; otherwise it ends the search
    as failed. Candidates are tested on a client of its own, so "IP.txt" and the instance's
    client change only for the device it accepts.

    A search thread creates one per search, calls findDevice once and deletes it. It holds
    what it uses by shared ownership. Worker threads only: every call may block on the
    network (each step within the time limits of TCPIP and Broadcast), and every step ends
    early once GlobalData::pleaseExit is set. */
class DeviceFinder
{
public:
    DeviceFinder (std::shared_ptr<TCPIP> tcpipToUse,
                  std::shared_ptr<Broadcast> broadcastToUse,
                  std::shared_ptr<const ProductProfile> profileToUse,
                  std::shared_ptr<GlobalData> globalDataToUse);

    /** The whole search. 1 when the device was found or a dialog was requested; -1 or -2 when
        not. Every outcome that requests no dialog ends the search (GlobalData::deviceFinderPending
        cleared, GlobalData::deviceSearchRunning 0). */
    int findDevice();

    /** The saved address: 1 it is the device; -1 another or a wrong device answers; -2
        unreachable or shut-down; -3 no saved address; -4 "IP.txt" not read. */
    int LoadAndCheck();

    /** The discovery: 1 found (and taken); 2 one device of this product with another serial;
        10 several devices and none taken, no serial stored; 12 the same with a serial stored;
        -1 one device that is not the right one; -2 one device, unreachable; -10 none. */
    int FindByBroadcast();

    /** The candidate: 1 reachable; -1 not reachable after 3 probes; -199 shut-down. */
    int CheckSocketConnect();

    /** The candidate's "/dinfo": 1 the right device; 2 another device of this product (its
        name then becomes choiceDeviceNames entry index - 1); -1 a failed answer or not this
        product; -2 the request failed. index is the candidate's 1-based number. */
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
    void Connect();
    void EndSearch();

    std::shared_ptr<const ProductProfile> profile;
    std::shared_ptr<TCPIP> tcpip;
    std::shared_ptr<Broadcast> broadcast;
    std::shared_ptr<GlobalData> globalData;

    // Tests candidate addresses; it never saves one.
    TCPIP candidate;
};
