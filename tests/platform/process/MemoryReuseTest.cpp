// A program of its own: the heap settings hold for the whole process.
#include "platform/process/MemoryReuse.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The page faults of allocating a block of bytes, writing every byte and freeing it.
long faultsOfABlock(std::size_t bytes)
{
    const long before = minorFaults();
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (!block)
        return -1;
    std::memset(block, 0x5A, bytes);
    const volatile unsigned char last = block[bytes - 1];
    (void)last;
    std::free(block);
    return minorFaults() - before;
}

bool heapIsGlibcs()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
#ifdef __GLIBC__
    return true;
#else
    return false;
#endif
}

} // namespace

// Freed picture-sized blocks are taken again by the next ones: after the first, writing them
// faults in no fresh pages. (By default glibc returns a freed block of this size to the
// system, and the next one comes fresh from it again.)
TEST(MemoryReuse, FreedLargeBlocksAreReusedWithoutFreshPages)
{
    if (!heapIsGlibcs())
        GTEST_SKIP() << "the heap settings are glibc's";
    MemoryReuse::keepFreedMemoryForReuse();
    constexpr std::size_t Block = 8u << 20; // a 1448 x 1448 picture
    constexpr long Pages = static_cast<long>(Block / 4096);
    EXPECT_GT(faultsOfABlock(Block), 0);
    for (const std::size_t bytes : {Block, Block / 2, std::size_t{1} << 20, Block})
        EXPECT_LT(faultsOfABlock(bytes), Pages / 50) << bytes;
}

// Where the system offers transparent huge pages on request, part of the heap asks for them.
TEST(MemoryReuse, TheHeapAsksForHugePagesWhereTheSystemOffersThem)
{
    if (!heapIsGlibcs())
        GTEST_SKIP() << "the heap settings are glibc's";
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(setting, modes) || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "this system offers no transparent huge pages";
    MemoryReuse::keepFreedMemoryForReuse();
    // A mapping advised huge pages carries the flag "hg".
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool advised = false;
    while (std::getline(maps, line))
        if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" hg ") != std::string::npos)
            advised = true;
    EXPECT_TRUE(advised);
}
