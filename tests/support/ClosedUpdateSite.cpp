// Part of the plug-in's test binary: an update check that a test does not point at its own
// server finds nothing to talk to on loopback, and never even looks up the maker's host.
#include "Network/CallHome.h"

namespace
{
const CallHome::ScopedSite closedSite ("http://127.0.0.1:1");
}
