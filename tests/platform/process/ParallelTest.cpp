#include "platform/process/Parallel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(Parallel, EveryIndexRunsOnceAndNoSlotIsSharedAtOnce)
{
    const unsigned slots = Parallel::threadCount();
    ASSERT_GE(slots, 1u);
    ASSERT_LE(slots, Parallel::MaxThreads);
    for (const std::size_t count : {0u, 1u, 3u, 1000u}) {
        const auto runs = std::make_unique<std::atomic<int>[]>(count + 1);
        const auto busy = std::make_unique<std::atomic<bool>[]>(slots);
        std::atomic<bool> shared{false};
        Parallel::forEach(count, [&](std::size_t index, unsigned slot) {
            ASSERT_LT(slot, slots);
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
    Parallel::forEach(16,
                      [&](std::size_t, unsigned) { Parallel::forEach(50, [&](std::size_t, unsigned) { ++inner; }); });
    EXPECT_EQ(inner, 16 * 50);
}

TEST(Parallel, AnExceptionComesBackAfterEveryOtherIndexHasRun)
{
    std::atomic<int> ran{0};
    EXPECT_THROW(Parallel::forEach(200,
                                   [&](std::size_t index, unsigned) {
                                       ++ran;
                                       if (index == 17)
                                           throw std::runtime_error("no");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(ran, 200);
    // And the threads are there for the next call.
    std::atomic<int> next{0};
    Parallel::forEach(100, [&](std::size_t, unsigned) { ++next; });
    EXPECT_EQ(next, 100);
}

// Every kept thread takes part in a call, whether it was still looking for work when the call
// came (right after the last one) or had gone to sleep (after a pause many times longer than
// it looks): each index waits until every slot holds one, so that a thread left asleep would
// keep the call from ending. Each waits at most ten seconds and then says so.
TEST(Parallel, KeptThreadsTakePartAfterWorkAndAfterAPause)
{
    const unsigned slots = Parallel::threadCount();
    for (const auto pause : {std::chrono::milliseconds(0), std::chrono::milliseconds(50)}) {
        for (int call = 0; call < 3; ++call) {
            std::this_thread::sleep_for(pause);
            std::atomic<unsigned> inside{0};
            std::atomic<bool> gaveUp{false};
            Parallel::forEach(slots, [&](std::size_t, unsigned) {
                ++inside;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (inside < slots && !gaveUp) {
                    if (std::chrono::steady_clock::now() > end)
                        gaveUp = true;
                    std::this_thread::yield();
                }
            });
            EXPECT_FALSE(gaveUp) << "pause " << pause.count() << " ms, call " << call;
        }
    }
}

TEST(Parallel, TheThreadsAreTheProcessorsToRunOnOrTheQuotaRoundedUpAtMostFour)
{
    struct Case {
        unsigned processors;
        double quota;
        unsigned threads;
    };
    const Case cases[] = {
        {1, 0, 1}, {2, 0, 2},   {8, 0, 4},   {0, 0, 1}, // none counted: the calling thread
        {8, 1, 1}, {8, 0.5, 1}, {8, 1.5, 2}, {8, 2, 2}, {8, 3.01, 4}, {8, 64, 4}, {1, 4, 1}, {3, 2.5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parallel::threadCountFor(c.processors, c.quota), c.threads) << c.processors << " " << c.quota;
}

namespace {

// A tree of the files that cgroupCpuQuota reads: /proc/self/cgroup, /proc/self/mountinfo and
// the groups' files, each given as path and first line.
class CgroupTree {
public:
    CgroupTree& file(const std::string& path, const std::string& text)
    {
        const std::filesystem::path full = dir.path / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text << "\n";
        return *this;
    }
    double quota() const { return Parallel::cgroupCpuQuota(dir.path); }

private:
    TempDir dir;
};

const std::string HybridMounts =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw";

} // namespace

TEST(Parallel, TheQuotaIsTheSmallestOfTheGroupAndTheGroupsAboveIt)
{
    // cgroup v2: the group's own cpu.max, a smaller one above it, none.
    CgroupTree v2;
    v2.file("proc/self/cgroup", "0::/user.slice/app.scope")
        .file("proc/self/mountinfo", "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate")
        .file("sys/fs/cgroup/user.slice/app.scope/cpu.max", "250000 100000")
        .file("sys/fs/cgroup/user.slice/cpu.max", "max 100000");
    EXPECT_DOUBLE_EQ(v2.quota(), 2.5);
    v2.file("sys/fs/cgroup/user.slice/cpu.max", "50000 100000");
    EXPECT_DOUBLE_EQ(v2.quota(), 0.5);
    v2.file("sys/fs/cgroup/user.slice/cpu.max", "max 100000")
        .file("sys/fs/cgroup/user.slice/app.scope/cpu.max", "max 100000");
    EXPECT_EQ(v2.quota(), 0);

    // cgroup v1 beside a v2 hierarchy without the cpu controller; -1 is no quota.
    CgroupTree v1;
    v1.file("proc/self/cgroup", "4:memory:/job\n2:cpu,cpuacct:/job\n0::/job")
        .file("proc/self/mountinfo", HybridMounts)
        .file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "100000")
        .file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000")
        .file("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1")
        .file("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000");
    EXPECT_DOUBLE_EQ(v1.quota(), 1);
    v1.file("sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1");
    EXPECT_EQ(v1.quota(), 0);

    // A container's own view: the hierarchy is mounted from the process's group down, and the
    // mount point's name is escaped.
    CgroupTree container;
    container.file("proc/self/cgroup", "0::/docker/abc")
        .file("proc/self/mountinfo", "40 30 0:26 /docker/abc /sys/fs/my\\040cgroup ro - cgroup2 cgroup2 rw")
        .file("sys/fs/my cgroup/cpu.max", "300000 100000");
    EXPECT_DOUBLE_EQ(container.quota(), 3);
}

TEST(Parallel, NoQuotaWhereTheGroupsCannotBeRead)
{
    CgroupTree tree;
    EXPECT_EQ(tree.quota(), 0);
    tree.file("proc/self/cgroup", "garbage\n0::/a");
    EXPECT_EQ(tree.quota(), 0); // no mount of the hierarchy
    tree.file("proc/self/mountinfo", "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw")
        .file("sys/fs/cgroup/a/cpu.max", "words 100000");
    EXPECT_EQ(tree.quota(), 0);
    tree.file("sys/fs/cgroup/a/cpu.max", "100000 0");
    EXPECT_EQ(tree.quota(), 0);
}
