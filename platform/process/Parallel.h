#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>

// Work spread over the processors the program may use: the large pictures of a save or an
// export are compressed and scaled in parts at once. The threads are made on first use and
// kept for the life of the program, waiting while there is nothing to do, so that a job does
// not pay for making them again. With one processor to use no thread is made: the calling
// thread does all the work.
namespace Parallel {

// Threads at most, the calling one included. A fifth thread gains a large picture little, and
// each thread costs its making once, which is dear on virtual machines.
inline constexpr unsigned MaxThreads = 4;

// The threads a call of forEach may use, the calling one included: threadCountFor the
// processors this process may run on (its affinity mask) and cgroupCpuQuota(), taken once.
unsigned threadCount() noexcept;

// The threads for a process that may run on `processors` processors under a processor quota
// of `quota` processors (0: none): the fewer of the two, a part of a processor counted whole,
// at most MaxThreads, at least 1. More threads than processors only take turns, each paying
// for the switches and for its caches refilled.
unsigned threadCountFor(unsigned processors, double quota) noexcept;

// The processor quota, in processors, of the control group this process runs in, or of a
// group above it where that is smaller (cgroup v2 cpu.max, v1 cpu.cfs_quota_us over
// cpu.cfs_period_us; 1.5 allows 150 ms of processor time each 100 ms): 0 when no quota is
// set or none can be read. The groups are found through /proc/self/cgroup and
// /proc/self/mountinfo, every path taken below root (a test gives a folder of its own).
double cgroupCpuQuota(const std::filesystem::path& root = "/");

// Calls work(index, slot) once for every index in [0, count), on the calling thread and the
// kept ones, and returns when every call has returned. slot (below threadCount()) names the
// thread within this call: no two calls running at once share one, so scratch memory kept
// per slot needs no lock. The calling thread takes part, so that a call made from inside
// work still finishes when every kept thread is busy. Every index runs even when work throws
// for another: the first exception thrown by work is thrown again here once all calls have
// ended.
void forEach(std::size_t count, const std::function<void(std::size_t index, unsigned slot)>& work);

} // namespace Parallel
