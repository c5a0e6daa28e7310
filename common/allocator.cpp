#include "common/allocator.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace elumira {

void keepAllocatorArenasFew()
{
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    // Two: the window's thread and the background work share them, which keeps freed memory where the next
    // opening takes it again without making the threads wait on one another's allocations.
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace elumira
