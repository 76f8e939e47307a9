#include "Platform/MemoryTrim.h"

#include <malloc.h>

void MemoryTrim::ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}
