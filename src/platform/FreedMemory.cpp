#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Also gives back the free pages in the middle of every thread's heap, not only the top.
    ::malloc_trim(0);
#endif
}

void limitRetainedHeap()
{
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 2 << 20);
#endif
}

} // namespace platform
