#include "demo/allocator_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velorin {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Fixed thresholds also stop the library from moving them as blocks come
    // and go. Blocks of 32 MiB and more still get mappings of their own.
    constexpr int kMappedFrom = 32 * 1024 * 1024;
    constexpr int kTrimAbove = 128 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimAbove);
#endif
}

} // namespace velorin
