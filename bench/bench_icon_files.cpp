// ICO and ICNS export of the six icon sizes each format takes, from icon-like pictures with
// graded masks. Run a Release build: build-release/bench/bench_icon_files
#include "files/ICNSFile.h"
#include "files/iconObject.h"
#include "imaging/IconSizes.h"
#include "model/Exports.h"
#include "platform/pixels/IconFamily.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A round badge with a shaded gradient and a little texture over white, its mask opaque
// inside, graded over a soft edge and transparent outside: what a preview picture looks like.
PicturePtr iconPicture(std::int32_t size)
{
    auto picture = Picture::create(size, size);
    auto mask = Picture::create(size, size);
    const double c = (size - 1) / 2.0, r = size * 0.45, edge = std::max(1.0, size / 32.0);
    std::uint32_t noise = 12345;
    for (std::int32_t y = 0; y < size; ++y) {
        Color* p = picture->row(y);
        Color* m = mask->row(y);
        for (std::int32_t x = 0; x < size; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int jitter = static_cast<int>((noise >> 16) % 5) - 2;
            const double d = std::hypot(x - c, y - c);
            const double opacity = std::clamp((r - d) / edge, 0.0, 1.0);
            if (opacity <= 0) {
                p[x] = White;
                m[x] = White;
                continue;
            }
            const int shade = static_cast<int>(200 * (1 - d / r)) + jitter;
            p[x] = rgb(std::clamp(40 + shade, 0, 255), std::clamp(90 + shade / 2, 0, 255),
                       std::clamp(160 + x * 60 / size + jitter, 0, 255));
            m[x] = grey(static_cast<int>(std::lround(255 * (1 - opacity))));
        }
    }
    picture->setMask(mask);
    return picture;
}

const std::map<std::int32_t, PicturePtr>& pictures()
{
    static const auto all = [] {
        std::map<std::int32_t, PicturePtr> out;
        for (const std::int32_t s : IconSizes)
            out[s] = iconPicture(s);
        return out;
    }();
    return all;
}

iconObject icoIcon()
{
    const auto& p = pictures();
    iconObject icon;
    icon.ResolutionIndependant = p.at(256);
    icon.Thumbnail = p.at(128);
    icon.Huge = p.at(48);
    icon.Large = p.at(32);
    icon.WindowsToolBar = p.at(24);
    icon.small = p.at(16);
    icon.FileFormat = iconObject::FormatICO;
    return icon;
}

std::string tempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

void IcoBytes(benchmark::State& state)
{
    iconObject icon = icoIcon();
    for (auto _ : state)
        benchmark::DoNotOptimize(icon.icoData());
}

void IcoSave(benchmark::State& state)
{
    iconObject icon = icoIcon();
    const std::string path = tempFile("bench-icon.ico");
    for (auto _ : state)
        benchmark::DoNotOptimize(icon.SaveAsIcon(path));
    std::filesystem::remove(path);
}

// The icon family at a PNG compression level (first argument) with adaptive row filters (0),
// the Up filter (1), or unfiltered rows (2) (second argument), and the default (0),
// run-length (1) or by-content (2) zlib strategy (third argument).
void IcnsBytes(benchmark::State& state)
{
    Png::EncodeSettings encoding;
    encoding.compression = static_cast<int>(state.range(0));
    encoding.adaptiveFilters = state.range(1) == 0;
    encoding.upFilter = state.range(1) == 1;
    encoding.strategy = static_cast<Png::Strategy>(state.range(2));
    std::size_t bytes = 0;
    for (auto _ : state) {
        IconFamily family(encoding);
        for (const std::size_t i : Exports::ICNSIndexes) {
            const Picture& p = *pictures().at(IconSizes[i]);
            family.setIconImage(p, p.mask().get());
        }
        const Bytes data = family.Data();
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void IcnsSave(benchmark::State& state)
{
    const std::string path = tempFile("bench-icon.icns");
    for (auto _ : state) {
        ICNSFile file;
        for (const std::size_t i : Exports::ICNSIndexes)
            file.addImage(pictures().at(IconSizes[i]));
        benchmark::DoNotOptimize(file.saveIcon(path));
    }
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(IcoBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(IcoSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(IcnsBytes)->ArgsProduct({{0, 1, 2, 3, 6, 9}, {0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(IcnsSave)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
