# Cross-builds the 64-bit Windows deliverables with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex work) and links every runtime statically: the plug-ins and the test
# programs need no MinGW DLL beside them.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (kwdMingwTriple x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${kwdMingwTriple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${kwdMingwTriple}-g++-posix)
set (CMAKE_RC_COMPILER ${kwdMingwTriple}-windres)

# Our static builds of libpng and libjpeg (scripts/windows-libs) come first, then mingw's own
# tree (zlib). Programs are the build machine's.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KWD_WINDOWS_LIBS)
set (CMAKE_FIND_ROOT_PATH "${KWD_WINDOWS_LIBS}" /usr/${kwdMingwTriple})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CMake does not search Debian's JUCE package folder while cross-compiling; JUCE's CMake code
# itself is platform-neutral (its juceaide helper runs on the build machine).
set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE package")

# -static here reaches every target, the format targets JUCE makes included. lld links JUCE's
# objects far faster than GNU ld.
set (kwdStaticLink "-static -static-libgcc -static-libstdc++ -fuse-ld=lld")
set (CMAKE_EXE_LINKER_FLAGS_INIT "${kwdStaticLink}")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${kwdStaticLink}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${kwdStaticLink}")

# JUCE's larger translation units have more sections than the plain COFF object format allows.
set (CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set (CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")

# The deliverables carry no symbols (they are what users install).
set (CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set (CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
