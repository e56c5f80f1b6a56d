// A program of its own: the pool counts its processors once, so no test before this one may
// have counted them in a process that it forks.
#include "platform/process/Parallel.h"
#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sched.h>
#include <stdexcept>
#include <string>

namespace {

std::size_t threadsOfThisProcess()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace

// A process that may run on one processor (taskset -c 0) makes no thread; the calling thread
// runs every index, also after one has thrown, and the first exception comes back at the end.
TEST(ParallelOnOneProcessor, NoThreadIsMadeAndEveryIndexStillRuns)
{
    const Bounded::Run run = Bounded::run(
        [] {
            cpu_set_t allowed;
            if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
                return std::string("no affinity");
            int first = 0;
            while (!CPU_ISSET(first, &allowed))
                ++first;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            if (::sched_setaffinity(0, sizeof one, &one) != 0)
                return std::string("not pinned");

            std::string out = "threads " + std::to_string(Parallel::threadCount());
            int ran = 0;
            unsigned slots = 0;
            int inner = 0;
            try {
                Parallel::forEach(100, [&](std::size_t index, unsigned slot) {
                    ++ran;
                    slots |= 1u << slot;
                    Parallel::forEach(3, [&](std::size_t, unsigned) { ++inner; });
                    if (index == 3 || index == 50)
                        throw std::runtime_error(index == 3 ? "first" : "second");
                });
                out += ", nothing thrown";
            } catch (const std::runtime_error& error) {
                out += std::string(", threw ") + error.what();
            }
            return out + ", ran " + std::to_string(ran) + " and " + std::to_string(inner) + " inside, slots " +
                   std::to_string(slots) + ", threads of the process " + std::to_string(threadsOfThisProcess());
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "threads 1, threw first, ran 100 and 300 inside, slots 1, threads of the process 1");
}
