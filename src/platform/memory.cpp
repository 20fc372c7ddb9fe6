#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ink {

void MapLargeBlocksApart() {
#if defined(__GLIBC__)
  // The C library's own starting threshold, fixed so that it no longer moves up.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace ink
