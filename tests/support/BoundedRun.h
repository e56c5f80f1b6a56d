#pragma once
// Runs a piece of work in a child process and measures it: how long it took, how much processor
// time it used and how far its resident memory grew at most. A child that outlives its time
// limit is killed, so a call that blocks or runs away fails the test instead of hanging it. The
// processor time is the figure to bound: unlike the time on the clock, it hardly grows when a
// busy machine shares its cores with other work. Works with and without the
// sanitizers (resident memory counts what was touched, whichever allocator touched it).
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace Bounded {

// What a bound on processor time is multiplied by in a build with AddressSanitizer. Its
// allocator poisons the shadow of every block it hands out and takes back: making and freeing
// one 8192 x 8192 picture costs it about a second, more on a loaded machine, where the program
// built without it spends a few milliseconds. The bounds are the program's; under the
// sanitizers they still catch work that runs away.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BOUNDED_RUN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BOUNDED_RUN_SANITIZED 1
#endif
#ifdef BOUNDED_RUN_SANITIZED
inline constexpr double CpuScale = 3.0;
#else
inline constexpr double CpuScale = 1.0;
#endif

struct Run {
    bool finished = false;       // false: killed at the time limit, or crashed
    double seconds = 0;          // the work alone, on the clock
    double cpuSeconds = 0;       // the work alone, processor time
    std::uint64_t peakBytes = 0; // growth of the peak resident size during the work
    std::string result;          // what the work returned
};

// A line of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
inline std::uint64_t statusBytes(const char* key)
{
    std::uint64_t kb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        const std::size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, key, n) == 0) {
                std::sscanf(line + n, "%lu", &kb);
                break;
            }
        std::fclose(status);
    }
    return kb * 1024;
}

inline double processSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline Run run(const std::function<std::string()>& work, std::chrono::milliseconds limit)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // A forked child starts with its parent's pages resident, and its peak at that size.
        const std::uint64_t before = statusBytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        const std::string result = work();
        const double cpu = processSeconds() - cpuStart;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const std::uint64_t peak = statusBytes("VmHWM:");
        const std::string report = std::to_string(took.count()) + "\n" + std::to_string(cpu) + "\n" +
                                   std::to_string(peak > before ? peak - before : 0) + "\n" + result;
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(pipeFds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0); // no destructors, no leak check of the parent's objects
    }
    ::close(pipeFds[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd p{pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, static_cast<std::size_t>(n));
        else
            ended = n == 0 || errno != EINTR;
    }
    ::close(pipeFds[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    Run out;
    out.finished = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (out.finished) {
        const auto first = report.find('\n');
        const auto second = report.find('\n', first + 1);
        const auto third = report.find('\n', second + 1);
        if (first == std::string::npos || second == std::string::npos || third == std::string::npos)
            return Run{};
        out.seconds = std::stod(report.substr(0, first));
        out.cpuSeconds = std::stod(report.substr(first + 1, second - first - 1));
        out.peakBytes = std::stoull(report.substr(second + 1, third - second - 1));
        out.result = report.substr(third + 1);
    }
    return out;
}

} // namespace Bounded
