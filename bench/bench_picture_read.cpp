// Reading an 8192 x 8192 PNG file through the program's reader of incoming pictures
// (openPictureFile, the road of a picture handed over, imported or dropped as a file): the
// time and the memory it costs. Cold: the read once in each of several fresh child processes,
// with the growth of their peak resident memory; warm: the read repeated in this process
// through Google Benchmark.
//
//   bench_picture_read [--cold-runs=N] [Google Benchmark flags]
//
// The files: a palette picture of four colours in bands (the few kilobytes of an 8192 px
// drawing saved with a palette), and a drawing in RGB and in RGBA with soft transparency,
// written as the program writes its pictures. One picture of 8192 x 8192 is 256 MiB.
#include "BenchOptions.h"
#include "BenchPictures.h"

#include "platform/gui/PictureFile.h"
#include "platform/pixels/PngCodec.h"
#include "platform/process/MemoryReuse.h"
#include "support/BoundedRun.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::int32_t Side = 8192;

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Four colours in bands of 512 rows, eight bits a palette index.
Bytes palettePng()
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode the palette picture");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, Side, Side, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{255, 255, 255}, {58, 123, 213}, {0, 210, 255}, {139, 37, 0}};
    png_set_PLTE(png, info, palette, 4);
    png_write_info(png, info);
    std::vector<png_byte> row(Side);
    for (std::int32_t y = 0; y < Side; ++y) {
        std::fill(row.begin(), row.end(), static_cast<png_byte>((y / 512) % 4));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The drawing of the other benchmarks, scaled up; with a mask, its white ground transparent
// and its soft rims half so.
PicturePtr drawing(bool masked)
{
    PicturePtr picture = scaled(*BenchPictures::shapesOnWhite(512), Side, Side);
    if (masked) {
        auto mask = Picture::createForOverwrite(Side, Side);
        for (std::int32_t y = 0; y < Side; ++y) {
            const Color* p = std::as_const(*picture).row(y);
            Color* m = mask->row(y);
            for (std::int32_t x = 0; x < Side; ++x)
                m[x] = grey(std::min({colorRed(p[x]), colorGreen(p[x]), colorBlue(p[x])}));
        }
        picture->setMask(mask);
    }
    return picture;
}

struct Input {
    std::string name;
    std::string path;
};

PicturePtr readInput(const std::string& path)
{
    const auto picture = openPictureFile(QString::fromStdString(path), Transparency::OverWhite);
    if (!picture)
        throw std::runtime_error(path + ": " + picture.why().reason.toStdString());
    return *picture;
}

// The read once in a fresh child process: its time on the clock and in the processor, and how
// far its peak resident memory grew above what it started with.
Bounded::Run coldRun(const std::string& path)
{
    const Bounded::Run run = Bounded::run([&] { return readInput(path) ? "read" : ""; }, std::chrono::minutes(2));
    if (!run.finished || run.result != "read")
        throw std::runtime_error("a cold read of " + path + " failed");
    return run;
}

void warmRead(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readInput(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Side * Side * 4);
}

} // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemoryForReuse();
    try {
        std::vector<char*> rest;
        const int runs = BenchOptions::takeColdRuns(argc, argv, 3, &rest);
        const fs::path folder = fs::temp_directory_path() / ("bench-picture-read-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::vector<Input> inputs{{"palette", (folder / "palette.png").string()},
                                  {"rgb", (folder / "rgb.png").string()},
                                  {"rgba", (folder / "rgba.png").string()}};
        writeBytes(inputs[0].path, palettePng());
        writeBytes(inputs[1].path, Png::encode(*drawing(false), Png::QuickEncoding));
        writeBytes(inputs[2].path, Png::encode(*drawing(true), Png::QuickEncoding));

        if (runs > 0)
            std::printf("Cold: an 8192 px PNG read once in a fresh process, median of %d processes\n", runs);
        for (std::size_t k = 0; runs > 0 && k < inputs.size(); ++k) {
            std::vector<Bounded::Run> cold;
            for (int i = 0; i < runs; ++i)
                cold.push_back(coldRun(inputs[k].path));
            const auto median = [&](auto figure) {
                std::vector<double> values;
                for (const Bounded::Run& run : cold)
                    values.push_back(figure(run));
                std::sort(values.begin(), values.end());
                return values[values.size() / 2];
            };
            std::printf("  %-8s %9.1f KiB file %8.1f ms %8.1f ms processor %7.1f MiB peak growth\n",
                        inputs[k].name.c_str(), static_cast<double>(fs::file_size(inputs[k].path)) / 1024,
                        median([](const Bounded::Run& r) { return r.seconds * 1000; }),
                        median([](const Bounded::Run& r) { return r.cpuSeconds * 1000; }),
                        median([](const Bounded::Run& r) { return static_cast<double>(r.peakBytes) / (1 << 20); }));
        }
        std::printf("Warm: the read repeated in this process\n");
        std::fflush(stdout);
        for (const Input& input : inputs)
            benchmark::RegisterBenchmark(("PictureRead/" + input.name).c_str(), warmRead, input.path)
                ->Unit(benchmark::kMillisecond);
        int count = static_cast<int>(rest.size());
        benchmark::Initialize(&count, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        fs::remove_all(folder);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_picture_read: %s\n", e.what());
        return 1;
    }
}
