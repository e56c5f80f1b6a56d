#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace parallel {
namespace {

// One call of forEach: its indexes, taken one at a time, and the kept threads working on it.
struct Batch {
    std::size_t count = 0;
    const std::function<void(std::size_t, unsigned)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    unsigned slots = 1;  // slot 0 is the calling thread's; guarded by the pool's lock
    unsigned active = 0; // kept threads inside; guarded by mutex
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable left;

    bool exhausted() const noexcept { return next.load(std::memory_order_relaxed) >= count; }
};

// Runs indexes of the batch until none is left.
void runIndexes(Batch& batch, unsigned slot)
{
    for (std::size_t index = batch.next++; index < batch.count; index = batch.next++) {
        try {
            (*batch.work)(index, slot);
        } catch (...) {
            const std::lock_guard lock(batch.mutex);
            if (!batch.error)
                batch.error = std::current_exception();
        }
    }
}

class Pool {
public:
    explicit Pool(unsigned threads)
    {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return;
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attributes, StackBytes);
        for (unsigned i = 0; i < threads; ++i) {
            pthread_t thread;
            // Without a thread from the system the calling thread does the rest.
            if (pthread_create(&thread, &attributes, &Pool::start, this) != 0)
                break;
        }
        pthread_attr_destroy(&attributes);
    }

    void post(Batch& batch)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_batches.push_back(&batch);
        }
        m_waiting.notify_all();
    }

    // Takes the batch out of the queue, so that no kept thread joins it any more.
    void withdraw(Batch& batch)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find(m_batches.begin(), m_batches.end(), &batch);
        if (found != m_batches.end())
            m_batches.erase(found);
    }

private:
    // The work needs little stack (zlib keeps its state on the heap); a small one is made
    // faster than the system's default of several megabytes.
    static constexpr std::size_t StackBytes = 512u << 10;

    static void* start(void* pool)
    {
        static_cast<Pool*>(pool)->serve();
        return nullptr;
    }

    [[noreturn]] void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_waiting.wait(lock, [this] { return !m_batches.empty(); });
            Batch& batch = *m_batches.front();
            if (batch.exhausted()) {
                m_batches.pop_front();
                continue;
            }
            const unsigned slot = batch.slots++;
            {
                const std::lock_guard inside(batch.mutex);
                ++batch.active;
            }
            lock.unlock();
            runIndexes(batch, slot);
            {
                // The batch may end the moment this thread has left it: nothing of it is
                // touched after the lock is given back.
                const std::lock_guard inside(batch.mutex);
                if (--batch.active == 0)
                    batch.left.notify_all();
            }
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_waiting;
    std::deque<Batch*> m_batches;
};

// Made on first use and never destroyed: its threads wait for work until the program ends.
Pool& pool()
{
    static Pool* const kept = new Pool(threadCount() - 1);
    return *kept;
}

} // namespace

unsigned threadCount() noexcept
{
    static const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
    return count;
}

void forEach(std::size_t count, const std::function<void(std::size_t index, unsigned slot)>& work)
{
    if (count == 1 || threadCount() == 1) {
        for (std::size_t index = 0; index < count; ++index)
            work(index, 0);
        return;
    }
    if (count == 0)
        return;
    Batch batch;
    batch.count = count;
    batch.work = &work;
    Pool& threads = pool();
    threads.post(batch);
    runIndexes(batch, 0);
    threads.withdraw(batch);
    std::unique_lock lock(batch.mutex);
    batch.left.wait(lock, [&batch] { return batch.active == 0; });
    if (batch.error)
        std::rethrow_exception(batch.error);
}

} // namespace parallel
