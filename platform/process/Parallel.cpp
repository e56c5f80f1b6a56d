#include "platform/process/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Parallel {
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

// ---- The processors to use ----------------------------------------------------------------

// The first line of a small file; empty when it cannot be read.
std::string firstLine(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// A field of /proc/self/mountinfo, whose spaces, tabs, line breaks and backslashes are
// written as octal escapes.
std::string unescapeMountField(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// One mounted cgroup hierarchy: the group at its root and where it is mounted.
struct CgroupMount {
    std::string groupRoot;
    std::string mountPoint;
};

// The mount of the v2 hierarchy (fstype cgroup2) or of the v1 hierarchy that holds the cpu
// controller; none when it is not mounted.
std::optional<CgroupMount> findCgroupMount(const std::filesystem::path& root, bool version2)
{
    std::ifstream mountInfo(root / "proc/self/mountinfo");
    std::string line;
    while (std::getline(mountInfo, line)) {
        // id parent major:minor root mount-point options [optional fields] - fstype source super-options
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream before(line.substr(0, dash));
        std::istringstream after(line.substr(dash + 3));
        std::string id, parent, device, groupRoot, mountPoint, fsType, source, superOptions;
        if (!(before >> id >> parent >> device >> groupRoot >> mountPoint) || !(after >> fsType >> source))
            continue;
        after >> superOptions;
        bool wanted = false;
        if (version2) {
            wanted = fsType == "cgroup2";
        } else if (fsType == "cgroup") {
            std::istringstream options(superOptions);
            for (std::string option; std::getline(options, option, ',');)
                wanted = wanted || option == "cpu";
        }
        if (wanted)
            return CgroupMount{unescapeMountField(groupRoot), unescapeMountField(mountPoint)};
    }
    return std::nullopt;
}

// The quota set in one group's folder, in processors; 0 for none.
double quotaIn(const std::filesystem::path& folder, bool version2)
{
    double quota = 0, period = 0;
    if (version2) {
        // "max 100000" (no quota) or "150000 100000".
        std::istringstream line(firstLine(folder / "cpu.max"));
        std::string limit;
        if (!(line >> limit >> period) || limit == "max")
            return 0;
        std::istringstream(limit) >> quota;
    } else {
        // -1 for no quota.
        std::istringstream(firstLine(folder / "cpu.cfs_quota_us")) >> quota;
        std::istringstream(firstLine(folder / "cpu.cfs_period_us")) >> period;
    }
    return quota > 0 && period > 0 ? quota / period : 0;
}

// The smallest quota of a group and of the groups above it up to its hierarchy's mount.
double hierarchyQuota(const std::filesystem::path& root, const std::string& groupPath, bool version2)
{
    const std::optional<CgroupMount> mount = findCgroupMount(root, version2);
    if (!mount)
        return 0;
    // The group's path is written from the hierarchy's root; the mount shows that hierarchy
    // from mount->groupRoot down. A group outside what is mounted (a container's own view)
    // is read at the mount point.
    std::string below;
    const std::string& top = mount->groupRoot;
    if (top == "/")
        below = groupPath;
    else if (groupPath == top || groupPath.starts_with(top + "/"))
        below = groupPath.substr(top.size());
    const std::filesystem::path mountFolder = root / std::filesystem::path(mount->mountPoint).relative_path();
    std::filesystem::path folder = (mountFolder / std::filesystem::path(below).relative_path()).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::filesystem::path stop = mountFolder.lexically_normal();
    double smallest = 0;
    for (;;) {
        const double quota = quotaIn(folder, version2);
        if (quota > 0 && (smallest == 0 || quota < smallest))
            smallest = quota;
        if (folder == stop || !folder.has_relative_path() || folder.parent_path() == folder)
            break;
        folder = folder.parent_path();
    }
    return smallest;
}

unsigned processorsToRunOn() noexcept
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    // More processors than a cpu_set_t holds: the machine's count.
    return std::thread::hardware_concurrency();
}

// Made on first use and never destroyed: its threads wait for work until the program ends.
Pool& pool()
{
    static Pool* const kept = new Pool(threadCount() - 1);
    return *kept;
}

} // namespace

unsigned threadCountFor(unsigned processors, double quota) noexcept
{
    unsigned count = processors;
    if (quota > 0 && quota < static_cast<double>(count))
        count = static_cast<unsigned>(std::ceil(quota));
    return std::clamp(count, 1u, MaxThreads);
}

double cgroupCpuQuota(const std::filesystem::path& root)
{
    double smallest = 0;
    // Lines "id:controllers:path"; the v2 hierarchy's is "0::path".
    std::ifstream groups(root / "proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        bool cpu = false;
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');)
            cpu = cpu || name == "cpu";
        const bool version2 = id == "0" && controllers.empty();
        if (!version2 && !cpu)
            continue;
        const double quota = hierarchyQuota(root, path, version2);
        if (quota > 0 && (smallest == 0 || quota < smallest))
            smallest = quota;
    }
    return smallest;
}

unsigned threadCount() noexcept
{
    static const unsigned count = [] {
        double quota = 0;
        try {
            quota = cgroupCpuQuota();
        } catch (...) {
            // An unreadable group leaves the affinity alone to count.
        }
        return threadCountFor(processorsToRunOn(), quota);
    }();
    return count;
}

void forEach(std::size_t count, const std::function<void(std::size_t index, unsigned slot)>& work)
{
    if (count == 0)
        return;
    if (count == 1 || threadCount() == 1) {
        std::exception_ptr error;
        for (std::size_t index = 0; index < count; ++index) {
            try {
                work(index, 0);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);
        return;
    }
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

} // namespace Parallel
