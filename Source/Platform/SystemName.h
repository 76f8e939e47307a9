#pragma once

/** The name of the operating system the plug-in runs on, as the update server knows it:
    "Windows", "Linux" or "macOS". Any thread. */
namespace SystemName
{
const char* Get();
}
