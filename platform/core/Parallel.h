#pragma once
#include <cstddef>
#include <functional>

// Work spread over the machine's cores: the large pictures of a save or an export are
// compressed and scaled in parts at once. The threads are made on first use and kept for the
// life of the program, waiting while there is nothing to do, so that a job does not pay for
// making them again.
namespace parallel {

// Threads at most, the calling one included. A fifth thread gains a large picture little, and
// each thread costs its making once, which is dear on virtual machines.
inline constexpr unsigned MaxThreads = 4;

// The threads a call of forEach may use, the calling one included: the machine's cores, at
// most MaxThreads, at least 1.
unsigned threadCount() noexcept;

// Calls work(index, slot) once for every index in [0, count), on the calling thread and the
// kept ones, and returns when every call has returned. slot (below threadCount()) names the
// thread within this call: no two calls running at once share one, so scratch memory kept
// per slot needs no lock. The calling thread takes part, so that a call made from inside
// work still finishes when every kept thread is busy. The first exception thrown by work is
// thrown again here once all calls have ended.
void forEach(std::size_t count, const std::function<void(std::size_t index, unsigned slot)>& work);

} // namespace parallel
