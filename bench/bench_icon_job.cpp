// The whole icon job (IconJob.h), cold and warm. Cold: the job once in each of several fresh
// processes of icon_job, the program beside this one; warm: the job repeated in this process
// through Google Benchmark.
//
//   bench_icon_job [--cold-runs=N] [Google Benchmark flags]
//
// N is the number of fresh processes per kind of picture (5; 0 for none); the Google
// Benchmark flags choose and repeat the warm runs. Run a Release build; compare_pipeline.sh
// beside this file times the cold job against command-line tools.
#include "BenchOptions.h"
#include "IconJob.h"

#include "platform/process/MemoryReuse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using IconJob::Kinds;
using IconJob::minorFaults;
using IconJob::runJob;
using IconJob::TempFolder;

struct ColdRun {
    double ms = 0;
    long pages = 0;
    long residentKib = 0;
};

// Runs the job once in each of runs fresh processes of icon_job.
std::vector<ColdRun> coldRuns(std::string_view kind, const std::string& input, int runs)
{
    std::vector<ColdRun> out;
    for (int i = 0; i < runs; ++i) {
        const TempFolder folder;
        std::string command = "'";
        command += (fs::read_symlink("/proc/self/exe").parent_path() / "icon_job").string();
        command += "' --once=";
        command += kind;
        command += " --input='" + input + "' --folder='" + folder.path() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            throw std::runtime_error("cannot start " + command);
        char line[256] = {};
        ColdRun run;
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        const int status = ::pclose(pipe);
        if (!read || status != 0 ||
            std::sscanf(line, "once kind=%*s ms=%lf fresh_pages=%ld bytes=%*u peak_resident_kib=%ld", &run.ms,
                        &run.pages, &run.residentKib) != 3)
            throw std::runtime_error("a cold run failed: " + command);
        out.push_back(run);
    }
    return out;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void warmJob(benchmark::State& state, const std::string& input)
{
    const TempFolder folder;
    std::size_t written = 0;
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        written = runJob(input, folder.path());
        faults += minorFaults() - before;
    }
    state.counters["fresh_pages"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(written);
}

} // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemoryForReuse();
    try {
        std::vector<char*> rest;
        const int runs = BenchOptions::takeColdRuns(argc, argv, 5, &rest);

        const TempFolder pictures;
        std::vector<std::string> inputs;
        for (const std::string_view kind : Kinds) {
            inputs.push_back(pictures.path() + "/" + std::string(kind) + ".png");
            IconJob::writePicture(kind, inputs.back());
        }
        if (runs > 0)
            std::printf("Cold: the job once in a fresh process, median of %d processes\n", runs);
        for (std::size_t k = 0; runs > 0 && k < std::size(Kinds); ++k) {
            const auto cold = coldRuns(Kinds[k], inputs[k], runs);
            std::vector<double> ms;
            std::vector<long> pages, resident;
            for (const ColdRun& run : cold) {
                ms.push_back(run.ms);
                pages.push_back(run.pages);
                resident.push_back(run.residentKib);
            }
            std::printf("  %-7s %8.2f ms (%.2f to %.2f)  %6ld fresh pages  %5.1f MiB peak resident\n",
                        std::string(Kinds[k]).c_str(), median(ms), *std::min_element(ms.begin(), ms.end()),
                        *std::max_element(ms.begin(), ms.end()), median(pages), median(resident) / 1024.0);
        }
        std::printf("Warm: the job repeated in this process\n");
        std::fflush(stdout);
        for (std::size_t k = 0; k < std::size(Kinds); ++k)
            benchmark::RegisterBenchmark(("IconJob/" + std::string(Kinds[k]) + "/warm").c_str(), warmJob, inputs[k])
                ->Unit(benchmark::kMillisecond);
        int count = static_cast<int>(rest.size());
        benchmark::Initialize(&count, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "bench_icon_job: " << e.what() << '\n';
        return 1;
    }
}
