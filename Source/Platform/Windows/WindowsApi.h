#pragma once

// The switches for the Windows headers of this folder: without the parts of windows.h that
// clash with standard C++ (min and max) or that nothing here uses. Included before any
// Windows header (Winsock.h starts with it), so they are set in one place.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
