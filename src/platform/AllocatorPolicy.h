#pragma once
// The program builds and drops large documents and projects again and again (note texts in the
// editor, loads and saves). glibc hands freed memory back to the system eagerly, so each new
// document faults the same pages in again. Keeping up to 64 MB of freed memory in the process
// makes those rebuilds markedly faster for a bounded memory cost.
#include <malloc.h>

inline void ApplyAllocatorPolicy() {
#ifdef M_TRIM_THRESHOLD
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Blocks up to 32 MB come from the heap (and are kept), larger ones are mapped as usual.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}
