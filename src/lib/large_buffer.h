// Large answer and argument buffers (pixel data of up to 32 MB) are written
// once from start to end right after they are allocated. With 4 KB pages that
// is one page fault per 4 KB, and in virtual machines the faults cost more
// than producing the data; asking for huge pages first removes almost all of
// them. Where the kernel offers no huge pages the hint changes nothing.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace vintra {

inline void prefer_huge_pages(void* data, size_t size) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (size < 2 * kHugePage) return;
  const uintptr_t start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (start + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace vintra
