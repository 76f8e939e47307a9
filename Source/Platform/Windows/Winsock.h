#pragma once

// Windows Sockets 2 for the socket classes of this folder, without the parts of windows.h that
// clash with standard C++ (min and max). SOCKET is the same type as SocketHandle::Native.
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
 #define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
