#pragma once

#include <juce_core/juce_core.h>
#include <string>

/** Appends one line "code:::message:::source:::line:::" to the day's log file
    <local app data>/Brenkow Tonwerkstatt/<folder>/<dd-mm-yyyy>.txt; the source is
    written without its folders. The date is
    the one of the first call in the process; every later call, of any instance,
    writes to that file. Codes below -50 are dropped. Never fails loudly: a
    folder or file that cannot be written means the line is lost.
    Any thread; lines of concurrent calls never interleave. */
void WriteLog (int code, juce::String message, const char* sourcePath, int line, std::string folder);

/** The log folder of the lines the shared modules write for the whole process (worker
    start and end, shut-down, a port not found, instance coordination): a fixed name, not
    the product's. */
constexpr const char* sharedLogFolder = "Nebelhornkapellchen";

/** The name of the day's log file ("13-12-2026.txt"), fixed by the first call
    that passes the code filter (or by this call, when none came before). Any thread. */
std::string LogFileName();
