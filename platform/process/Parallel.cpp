#include "platform/process/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Parallel {
namespace {

// One call of forEach: its indexes, taken one at a time, and the kept threads working on it.
struct Batch {
    std::size_t count = 0;
    const std::function<void(std::size_t, unsigned)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    unsigned slots = 1;              // slot 0 is the calling thread's; guarded by the pool's lock
    std::atomic<unsigned> active{0}; // kept threads inside; changed under mutex
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable left;

    bool exhausted() const noexcept { return next.load(std::memory_order_relaxed) >= count; }
};

// How long a thread keeps looking for what it waits for (new work, or the end of the kept
// threads' part) before it sleeps. A save or an export is many short calls of forEach, one
// after the other, and a sleeping thread is woken tens of microseconds late, a hundred and
// more on a virtual machine, where a processor with nothing to do is handed back to the host:
// every call would wait that long for its helpers, and again for the last of them to finish.
constexpr auto SpinTime = std::chrono::microseconds(100);

// Calls done() until it is true or SpinTime has passed, pausing the processor between looks;
// true when it became true.
template <class Done>
bool spinUntil(const Done& done)
{
    const auto end = std::chrono::steady_clock::now() + SpinTime;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= end)
            return done();
    }
}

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
        bool sleeping = false;
        {
            const std::lock_guard lock(m_mutex);
            m_batches.push_back(&batch);
            m_posted.fetch_add(1, std::memory_order_release);
            sleeping = m_sleeping > 0;
        }
        if (sleeping)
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
            if (m_batches.empty()) {
                // Work often follows work: look for it a while before sleeping.
                const unsigned seen = m_posted.load(std::memory_order_relaxed);
                lock.unlock();
                spinUntil([&] { return m_posted.load(std::memory_order_relaxed) != seen; });
                lock.lock();
                if (m_batches.empty()) {
                    ++m_sleeping;
                    m_waiting.wait(lock, [this] { return !m_batches.empty(); });
                    --m_sleeping;
                }
            }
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
    std::atomic<unsigned> m_posted{0}; // batches posted so far; changed under m_mutex
    unsigned m_sleeping = 0;           // threads waiting on m_waiting; guarded by m_mutex
};

// ---- The processors to use ----------------------------------------------------------------

// The files below are read with the system's calls and taken apart by hand: the first stream
// of the C++ library that a process opens sets up its locale, which costs more than all of
// this reading, and the first parallel work of a program waits for it.

// The contents of a file of the system's (at most maxBytes); empty when it cannot be read.
std::string readSmallFile(const std::filesystem::path& path, std::size_t maxBytes = 1u << 20)
{
    std::string out;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return out;
    char buffer[4096];
    while (out.size() < maxBytes) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return out;
}

// The text up to the first line break.
std::string_view firstLineOf(std::string_view text)
{
    return text.substr(0, text.find('\n'));
}

// The first line of a small file; empty when it cannot be read.
std::string firstLine(const std::filesystem::path& path)
{
    return std::string(firstLineOf(readSmallFile(path, 4096)));
}

// The lines of a text, each without its line break.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// The parts of a text between separators; with spaces, runs of blanks separate, as a stream
// reads words.
std::vector<std::string_view> partsOf(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    if (separator != ' ') {
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find(separator, start);
            parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        return parts;
    }
    constexpr std::string_view Blanks = " \t\r\n\v\f";
    for (std::size_t start = text.find_first_not_of(Blanks); start != std::string_view::npos;
         start = text.find_first_not_of(Blanks, start)) {
        const std::size_t end = text.find_first_of(Blanks, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end;
    }
    return parts;
}

// The number a word begins with, as a stream reads it; nothing when it begins with none.
std::optional<double> numberAt(std::string_view word)
{
    const std::string text(word);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return std::nullopt;
    return value;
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
// controller, found in the text of /proc/self/mountinfo; none when it is not mounted.
std::optional<CgroupMount> findCgroupMount(std::string_view mountInfo, bool version2)
{
    for (const std::string_view line : linesOf(mountInfo)) {
        // id parent major:minor root mount-point options [optional fields] - fstype source super-options
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos)
            continue;
        const std::vector<std::string_view> before = partsOf(line.substr(0, dash), ' ');
        const std::vector<std::string_view> after = partsOf(line.substr(dash + 3), ' ');
        if (before.size() < 5 || after.size() < 2)
            continue;
        const std::string_view fsType = after[0];
        bool wanted = false;
        if (version2) {
            wanted = fsType == "cgroup2";
        } else if (fsType == "cgroup" && after.size() > 2) {
            for (const std::string_view option : partsOf(after[2], ','))
                wanted = wanted || option == "cpu";
        }
        if (wanted)
            return CgroupMount{unescapeMountField(std::string(before[3])), unescapeMountField(std::string(before[4]))};
    }
    return std::nullopt;
}

// The quota set in one group's folder, in processors; 0 for none.
double quotaIn(const std::filesystem::path& folder, bool version2)
{
    double quota = 0, period = 0;
    if (version2) {
        // "max 100000" (no quota) or "150000 100000".
        const std::string text = firstLine(folder / "cpu.max");
        const std::vector<std::string_view> line = partsOf(text, ' ');
        if (line.size() < 2 || line[0] == "max")
            return 0;
        const std::optional<double> every = numberAt(line[1]);
        if (!every)
            return 0;
        period = *every;
        quota = numberAt(line[0]).value_or(0);
    } else {
        // -1 for no quota.
        quota = numberAt(firstLine(folder / "cpu.cfs_quota_us")).value_or(0);
        period = numberAt(firstLine(folder / "cpu.cfs_period_us")).value_or(0);
    }
    return quota > 0 && period > 0 ? quota / period : 0;
}

// The smallest quota of a group and of the groups above it up to its hierarchy's mount, which
// mountInfo shows.
double hierarchyQuota(const std::filesystem::path& root, std::string_view mountInfo, const std::string& groupPath,
                      bool version2)
{
    const std::optional<CgroupMount> mount = findCgroupMount(mountInfo, version2);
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
    const std::string groups = readSmallFile(root / "proc/self/cgroup");
    std::optional<std::string> mountInfo;
    for (const std::string_view line : linesOf(groups)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(line.substr(second + 1));
        bool cpu = false;
        for (const std::string_view name : partsOf(controllers, ','))
            cpu = cpu || name == "cpu";
        const bool version2 = id == "0" && controllers.empty();
        if (!version2 && !cpu)
            continue;
        // Read once for every hierarchy, and only when a group may set a quota.
        if (!mountInfo)
            mountInfo = readSmallFile(root / "proc/self/mountinfo", 16u << 20);
        const double quota = hierarchyQuota(root, *mountInfo, path, version2);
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
    // The kept threads' last indexes may still run. Once none is inside, the lock waits for
    // the last to let go of the batch.
    spinUntil([&batch] { return batch.active.load(std::memory_order_relaxed) == 0; });
    std::unique_lock lock(batch.mutex);
    batch.left.wait(lock, [&batch] { return batch.active == 0; });
    if (batch.error)
        std::rethrow_exception(batch.error);
}

} // namespace Parallel
