#pragma once
#include <cstddef>

// How the program keeps its memory between jobs. Pictures come and go in blocks of a megabyte
// and more: by default the C library hands such a block back to the system when it is freed,
// and the next picture then faults in fresh pages, each cleared by the kernel, all over again.
namespace MemoryReuse {

// Blocks up to this size come from the heap and stay there for reuse when freed (a picture of
// 4096 x 4096 pixels is larger: such blocks still go back to the system at once).
inline constexpr std::size_t MaxReusedBlock = 64u << 20;
// Free memory the heap keeps at its top before it gives any back to the system.
inline constexpr std::size_t KeptFreeMemory = 64u << 20;
// The first part of the heap, offered transparent huge pages.
inline constexpr std::size_t HugePageHeap = 32u << 20;

// Called once at start-up, before the first picture, by the program and the benchmarks. With
// glibc: freed blocks up to MaxReusedBlock stay in the heap for the next ones, and the heap's
// first HugePageHeap bytes are offered transparent huge pages where the system has them (the
// advice is refused where it has none), so that pictures there fault in two megabytes at a
// time. Does nothing with another C library or under a sanitizer's allocator.
void keepFreedMemoryForReuse();

} // namespace MemoryReuse
