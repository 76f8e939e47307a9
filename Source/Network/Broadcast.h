#pragma once

#include <juce_core/juce_core.h>

#include "Platform/DatagramSocket.h"

#include <cstdint>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GlobalData;

/** The plug-in's UDP side: finds devices by sending "Ciao Mac ist hier" to the
    directed broadcast address of every interface that has an adapter, keeps the
    devices of this product that answered, and tells which received datagram is
    a report of the device.

    Threads: discoveries run on the search and device-check workers, one at a time
    per process (a second caller waits and then runs its own); the instance's
    device connection reads the reports on its own long-lived socket through
    ReportText; the editor sets the last address from the message thread. The lists are guarded and handed out as copies. */
class Broadcast
{
public:
    static constexpr int requestPort = 4028;
    static constexpr int replyPort = 4029;
    static constexpr int replyWindowMs = 1000;
    static constexpr size_t maxReplyBytes = 512;
    static constexpr size_t maxReportBytes = 2047;
    static constexpr int reportWindowMs = 50;

    /** The most devices one discovery keeps: as many as GlobalData's lists hold
        from entry 1 on. */
    static constexpr int maxDevices = 98;

    Broadcast (std::string typeCodeToAccept, std::shared_ptr<GlobalData> globalDataToUse);

    /** What BroadcastToAllInterfaces did. */
    enum DiscoveryResult
    {
        discoveryRun = 1,
        instanceEnding = -1 // the instance was told to end: nothing sent, no device listed
    };

    /** Runs one discovery on every adapter interface and fills the lists (devices
        of all interfaces numbered together from 1, in the order their replies
        came). Worker threads; sends on every interface first and then collects
        the replies of all of them until a second passes without one, so it takes
        about a second after the last reply however many interfaces there are.
        Once the instance has been told to end (GlobalData::pleaseExit), also while
        this call waited for its turn, it empties the list and sends nothing. */
    int BroadcastToAllInterfaces();

    /** One discovery exchange towards one directed broadcast address (host byte order). */
    void BroadcastOnInterface (std::uint32_t broadcastAddress);

    /** The report text of a datagram received on the report port (at most maxReportBytes,
        waiting at most reportWindowMs for one): the bytes up to the first zero byte when the
        datagram came whole from deviceIp and does not start with a zero byte, else nothing.
        Any thread. */
    static std::optional<std::string> ReportText (const char* buffer, const Platform::DatagramResult& received, const std::string& deviceIp);

    int GetCount() const;
    /** Entry i (1-based) of the last discovery; empty outside the list. */
    std::string GetIp (int index) const;
    juce::String GetName (int index) const;
    std::string GetLastIp() const;
    void SetLastIp (const std::string& newIp);

    /** The name a discovery reply carries and whether it names a device of this
        product: the first quoted value after the first colon; accepted when the
        type code occurs from that value on. */
    struct Reply
    {
        juce::String name;
        bool accepted = false;
    };
    Reply ReadReply (const std::string& text) const;

private:
    //==============================================================================
    void Accept (const juce::String& name, const std::string& senderIp);
    void Discover (const std::vector<std::uint32_t>& broadcastAddresses);

    const std::string typeCode;
    std::shared_ptr<GlobalData> globalData;

    mutable std::mutex listLock;
    std::vector<juce::String> names { juce::String() }; // entry 0 stays empty
    std::vector<std::string> ips { std::string() };
    int count = 0;
    std::string lastIp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Broadcast)
};
