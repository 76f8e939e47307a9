#pragma once

#include "Network/DeviceQuery.h"

#include <string>

class GlobalData;
class TCPIP;

/*
    The one way an instance comes to a new device, whatever brought it there: an address
    typed in and found by the search, a device the search found, one the master handed out,
    a dialog choice or the pop-up menu's "Change ...".
*/
namespace DeviceTakeOver
{
/** Makes address the instance's device: saved in "IP.txt" and used by the instance's client
    (TCPIP::SetIp), stored in GlobalData, its serial number read (a device that does not tell
    it leaves the known serial in place) and its report port asked for anew. Then the
    processor learns that the previous device's report state no longer counts
    (GlobalData::deviceTakenOver: the new device's knobs are adopted from its first report)
    and an open editor shows the new device's information (GlobalData::connectionChanged).
    Whether the instance counts as connected is the caller's to decide. True when the device
    told its serial number. Worker threads: blocks for two requests; does nothing once the
    instance is closing. */
bool Run (TCPIP& client, GlobalData& globalData, const std::string& address, const DeviceQuery::LogSource& log);
} // namespace DeviceTakeOver
