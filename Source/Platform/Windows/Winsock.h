#pragma once

// Windows Sockets 2 for the socket classes of this folder, without the parts of windows.h that
// clash with standard C++ (min and max). SOCKET is the same type as SocketHandle::Native.
#include "WindowsApi.h"
#include <winsock2.h>
#include <ws2tcpip.h>
