#include "Platform/MemoryTrim.h"

#include <malloc.h>

// Under AddressSanitizer or ThreadSanitizer the sanitizer's allocator serves every
// allocation, so the C library's own heap is first set up by the first malloc_trim, and
// glibc marks it set up before it has filled in its free lists: two editors' loaders
// trimming at once could walk lists that are not there yet (a null read inside
// malloc_trim in the sanitized test build). That heap holds nothing to return then. In
// any other build the process's first allocation sets it up, long before.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KWD_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KWD_SANITIZER_ALLOCATOR 1
#endif
#endif

void MemoryTrim::ReturnFreedMemory()
{
#if defined(__GLIBC__) && ! defined(KWD_SANITIZER_ALLOCATOR)
    malloc_trim (0);
#endif
}
