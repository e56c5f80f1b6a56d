// Reading an 8192 x 8192 picture file through the program's reader of incoming pictures
// (openPictureFile, the road of a picture handed over, imported or dropped as a file): the
// time and the memory it costs. Cold: the read once in each of several fresh child processes,
// with the growth of their peak resident memory; for the formats that Qt's readers decode, the
// same for Qt's reader alone (QImageReader on the file's name), and the ratio of the processor
// times; warm: the read repeated in this process through Google Benchmark.
//
//   bench_picture_read [--cold-runs=N] [Google Benchmark flags]
//
// The files: a palette picture of four colours in bands (the few kilobytes of an 8192 px
// drawing saved with a palette), and a drawing in RGB and in RGBA with soft transparency,
// written as the program writes its pictures; the RGB drawing as a 24-bit BMP and as a binary
// PPM, which Qt's readers decode. One picture of 8192 x 8192 is 256 MiB.
#include "BenchOptions.h"
#include "BenchPictures.h"

#include "platform/gui/PictureFile.h"
#include "platform/pixels/PngCodec.h"
#include "platform/process/MemoryReuse.h"
#include "support/BoundedRun.h"

#include <QImage>
#include <QImageReader>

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

// The picture as a 24-bit BMP (rows from the bottom up, blue, green, red; 8192 px rows need no
// padding) or a binary PPM (rows from the top down, red, green, blue), written a row at a time.
void writeUncompressed(const std::string& path, const Picture& picture, bool bmp)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto rowBytes = static_cast<std::uint32_t>(picture.width()) * 3;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(picture.height());
    if (bmp) {
        Bytes header{'B', 'M'};
        const auto put = [&](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        };
        put(54 + pixelBytes, 4), put(0, 4), put(54, 4), put(40, 4);
        put(static_cast<std::uint32_t>(picture.width()), 4), put(static_cast<std::uint32_t>(picture.height()), 4);
        put(1, 2), put(24, 2), put(0, 4), put(pixelBytes, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    } else {
        out << "P6\n" << picture.width() << ' ' << picture.height() << "\n255\n";
    }
    std::vector<char> row(rowBytes);
    for (std::int32_t i = 0; i < picture.height(); ++i) {
        const Color* p = picture.row(bmp ? picture.height() - 1 - i : i);
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const int channels[3] = {colorRed(p[x]), colorGreen(p[x]), colorBlue(p[x])};
            for (int c = 0; c < 3; ++c)
                row[3 * static_cast<std::size_t>(x) + static_cast<std::size_t>(c)] = static_cast<char>(
                    channels[bmp ? 2 - c : c]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

struct Input {
    std::string name;
    std::string path;
    bool qtFormat = false; // one that Qt's readers decode, measured against Qt's reader alone
};

PicturePtr readInput(const std::string& path)
{
    const auto picture = openPictureFile(QString::fromStdString(path), Transparency::OverWhite);
    if (!picture)
        throw std::runtime_error(path + ": " + picture.why().reason.toStdString());
    return *picture;
}

// Qt's reader alone, allowed the picture that the program's reader allows it.
bool readWithQtAlone(const std::string& path)
{
    QImageReader::setAllocationLimit(Png::MaxDecodeSide / 1024 * Png::MaxDecodeSide / 1024 * 8);
    return !QImageReader(QString::fromStdString(path)).read().isNull();
}

// The read once in a fresh child process: its time on the clock and in the processor, and how
// far its peak resident memory grew above what it started with.
Bounded::Run coldRun(const std::string& path, bool qtAlone = false)
{
    const Bounded::Run run = Bounded::run(
        [&] { return (qtAlone ? readWithQtAlone(path) : readInput(path) != nullptr) ? "read" : ""; },
        std::chrono::minutes(2));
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
        {
            const PicturePtr rgb = drawing(false);
            writeBytes(inputs[1].path, Png::encode(*rgb, Png::QuickEncoding));
            inputs.push_back({"bmp", (folder / "rgb.bmp").string(), true});
            writeUncompressed(inputs.back().path, *rgb, true);
            inputs.push_back({"ppm", (folder / "rgb.ppm").string(), true});
            writeUncompressed(inputs.back().path, *rgb, false);
        }
        writeBytes(inputs[2].path, Png::encode(*drawing(true), Png::QuickEncoding));

        if (runs > 0)
            std::printf("Cold: an 8192 px picture read once in a fresh process, median of %d processes\n", runs);
        for (std::size_t k = 0; runs > 0 && k < inputs.size(); ++k) {
            // The program's reads and Qt's alone take turns, so that a change in the machine's
            // load falls on both.
            std::vector<Bounded::Run> ours, qt;
            for (int i = 0; i < runs; ++i) {
                ours.push_back(coldRun(inputs[k].path));
                if (inputs[k].qtFormat)
                    qt.push_back(coldRun(inputs[k].path, true));
            }
            const auto median = [](const std::vector<Bounded::Run>& cold, auto figure) {
                std::vector<double> values;
                for (const Bounded::Run& run : cold)
                    values.push_back(figure(run));
                std::sort(values.begin(), values.end());
                return values[values.size() / 2];
            };
            const auto cpu = [](const Bounded::Run& r) { return r.cpuSeconds * 1000; };
            const auto memory = [](const Bounded::Run& r) { return static_cast<double>(r.peakBytes) / (1 << 20); };
            std::printf("  %-8s %9.1f KiB file %8.1f ms %8.1f ms processor %7.1f MiB peak growth",
                        inputs[k].name.c_str(), static_cast<double>(fs::file_size(inputs[k].path)) / 1024,
                        median(ours, [](const Bounded::Run& r) { return r.seconds * 1000; }), median(ours, cpu),
                        median(ours, memory));
            if (!qt.empty())
                std::printf("\n           Qt's reader alone: %8.1f ms processor %7.1f MiB; the program's %.2f times",
                            median(qt, cpu), median(qt, memory), median(ours, cpu) / median(qt, cpu));
            std::printf("\n");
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
