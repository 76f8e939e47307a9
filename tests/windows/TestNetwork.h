#pragma once

// The private network that scripts/windows-tests makes before it starts wine: loopback, a veth
// pair kwdwin0 (10.77.0.1/24, up, broadcast 10.77.0.255) and kwdwin1 (down), and two simulated
// devices (the Linux kwd-devicesim) on 127.0.1.2 and 127.0.1.3 that also answer discovery sent
// to 10.77.0.255. Nothing listens on 127.0.1.9. The suites that start devices of their own use
// 127.0.0.x.
namespace TestNetwork
{
inline const char* const firstDevice = "127.0.1.2";
inline const char* const secondDevice = "127.0.1.3";
inline const char* const noDevice = "127.0.1.9";
inline const char* const firstSerial = "KWD0012345";
inline const char* const secondSerial = "KWD0012346";

inline const char* const adapterAddress = "10.77.0.1";
inline const char* const adapterMask = "255.255.255.0";
inline const char* const adapterBroadcast = "10.77.0.255";
} // namespace TestNetwork
