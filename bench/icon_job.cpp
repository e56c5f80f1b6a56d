// The whole icon job (IconJob.h) once, in this fresh process: the cold job, as a user who
// starts a program for one icon meets it. A program of its own, without the benchmark
// library, so that nothing but the job and what it needs is loaded.
//
//   icon_job --once=KIND --input=FILE --folder=DIR
//       runs the job on the picture file, writing into the folder; prints its time, the fresh
//       pages it touched (minor faults; a huge page counts once) and the process's peak
//       resident memory
//   icon_job --write-picture=KIND FILE
//       writes the input picture of a kind as a PNG file
//
// KIND is shapes or photo. bench_icon_job runs this program for its cold figures, and
// compare_pipeline.sh times it against command-line tools.
#include "BenchOptions.h"
#include "IconJob.h"

#include "platform/process/MemoryReuse.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using BenchOptions::option;

int runOnce(std::string_view kind, const std::string& input, const std::string& folder)
{
    const long faultsBefore = IconJob::minorFaults();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t written = IconJob::runJob(input, folder);
    const auto end = std::chrono::steady_clock::now();
    const long faults = IconJob::minorFaults() - faultsBefore;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("once kind=%s ms=%.2f fresh_pages=%ld bytes=%zu peak_resident_kib=%ld\n", std::string(kind).c_str(),
                std::chrono::duration<double, std::milli>(end - start).count(), faults, written, usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemoryForReuse();
    try {
        std::string_view once, input, folder;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--write-picture" || !option(arg, "--write-picture=").empty()) {
                if (i + 1 >= argc)
                    throw std::invalid_argument("--write-picture=KIND needs a file");
                IconJob::writePicture(option(arg, "--write-picture="), argv[i + 1]);
                return 0;
            }
            if (!option(arg, "--once=").empty())
                once = option(arg, "--once=");
            else if (!option(arg, "--input=").empty())
                input = option(arg, "--input=");
            else if (!option(arg, "--folder=").empty())
                folder = option(arg, "--folder=");
            else
                throw std::invalid_argument("unknown argument " + std::string(arg));
        }
        if (once.empty() || input.empty() || folder.empty())
            throw std::invalid_argument("usage: icon_job --once=KIND --input=FILE --folder=DIR");
        return runOnce(once, std::string(input), std::string(folder));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icon_job: %s\n", e.what());
        return 1;
    }
}
