#pragma once

/** Hands memory that was freed back to the system. Decoding a large picture allocates far
    more than the picture kept afterwards, and the C library holds on to freed blocks of
    that size: without this the process stays that much larger. Any thread; costs a
    walk over the free lists, so call it after such work, not often. */
namespace MemoryTrim
{
void ReturnFreedMemory();
}
