#include "platform/process/MemoryReuse.h"

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_HEAP 1
#endif

#if defined(__GLIBC__) && !defined(SANITIZED_HEAP)
#define GLIBC_HEAP 1
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace MemoryReuse {

static_assert(HugePageHeap < MaxReusedBlock && HugePageHeap < KeptFreeMemory,
              "the huge page part of the heap is made and kept through the heap itself");

void keepFreedMemoryForReuse()
{
#ifdef GLIBC_HEAP
    // Fixed thresholds also keep glibc from moving them by itself.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(MaxReusedBlock));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(KeptFreeMemory));
    // One heap for every thread: the threads that share a job's work (platform/process/Parallel.h)
    // allocate few blocks, and in the heap kept here those are memory used before, where a heap
    // of their own would fault in fresh pages.
    ::mallopt(M_ARENA_MAX, 1);
#ifdef MADV_HUGEPAGE
    // The heap grows by HugePageHeap at once, and the huge pages that lie wholly inside that
    // block are advised. Freed, the block stays as the heap's free top, which the next blocks
    // are cut from. Nothing is touched here, so nothing becomes resident.
    constexpr std::uintptr_t HugePage = 2u << 20;
    if (void* block = std::malloc(HugePageHeap)) {
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t begin = (start + HugePage - 1) & ~(HugePage - 1);
        const std::uintptr_t end = (start + HugePageHeap) & ~(HugePage - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        std::free(block);
        // The next blocks would be cut from the part before the first huge page, which has
        // small pages. That part stays taken, untouched and so never resident, for the life of
        // the program: the blocks after it begin on a huge page. (glibc's chunk header before a
        // block is 8 bytes; a block placed anywhere else is simply given back.)
        if (begin - start > 64) {
            static void* head = nullptr;
            head = std::malloc(begin - start - 8);
            if (head != block) {
                std::free(head);
                head = nullptr;
            }
        }
    }
#endif
#endif
}

} // namespace MemoryReuse
