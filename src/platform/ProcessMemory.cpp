#include "platform/ProcessMemory.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's headers

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vkr {

void ReturnLargeFreedBlocks() {
#if defined(__GLIBC__)
  // A fixed bound also turns glibc's raising of it off.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace vkr
