#include "Platform/MemoryTrim.h"

// The Windows heap gives large freed blocks back to the system itself.
void MemoryTrim::ReturnFreedMemory() {}
