/*
 * Tests parallel::forEach, which calls a job for every index below a count and passes it a slot
 * number. A slot can index per-thread state only if no two jobs hold it at once, so the first test
 * watches for overlaps while it counts the calls. Nested calls and a throwing job must not keep
 * the rest from running.
 */
#include "platform/core/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(Parallel, EveryIndexRunsOnceAndNoSlotIsSharedAtOnce)
{
    const unsigned slots = parallel::threadCount();
    ASSERT_GE(slots, 1u);
    ASSERT_LE(slots, parallel::MaxThreads);
    for (const std::size_t count : {0u, 1u, 3u, 1000u}) {
        // make_unique value-initializes both arrays: the counters start at 0 and the flags at
        // false.
        const auto runs = std::make_unique<std::atomic<int>[]>(count + 1);
        const auto busy = std::make_unique<std::atomic<bool>[]>(slots);
        std::atomic<bool> shared{false};
        parallel::forEach(count, [&](std::size_t index, unsigned slot) {
            ASSERT_LT(slot, slots);
            // exchange returns the flag's old value, so true means another job is in this slot
            // now. The yield below gives an overlap time to happen.
            if (busy[slot].exchange(true))
                shared = true;
            ++runs[index];
            std::this_thread::yield();
            busy[slot] = false;
        });
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i], 1) << i << " of " << count;
        EXPECT_FALSE(shared) << count;
    }
}

// A call made from inside the work finishes even when every kept thread is busy with the
// outer one.
TEST(Parallel, CallsInsideTheWorkFinish)
{
    std::atomic<int> inner{0};
    parallel::forEach(16, [&](std::size_t, unsigned) {
        parallel::forEach(50, [&](std::size_t, unsigned) { ++inner; });
    });
    EXPECT_EQ(inner, 16 * 50);
}

TEST(Parallel, AnExceptionComesBackAfterEveryOtherIndexHasRun)
{
    std::atomic<int> ran{0};
    EXPECT_THROW(parallel::forEach(200,
                                   [&](std::size_t index, unsigned) {
                                       ++ran;
                                       if (index == 17)
                                           throw std::runtime_error("no");
                                   }),
                 std::runtime_error);
    // It is 200 and not 199, because index 17 counts itself before it throws.
    EXPECT_EQ(ran, 200);
    // And the threads are there for the next call.
    std::atomic<int> next{0};
    parallel::forEach(100, [&](std::size_t, unsigned) { ++next; });
    EXPECT_EQ(next, 100);
}
