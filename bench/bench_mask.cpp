// Mask computation: one 512 px icon for every converter type, edge depth and fill setting, and
// the recompute of all seven icon sizes of one document.
//   bench_mask --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "imaging/Converter.h"
#include "imaging/IconSizes.h"
#include "imaging/ImageItem.h"
#include "platform/core/Picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Type = Converter::ConverterType;


// Mixes c towards white by a coverage of 0 (white) .. 1 (c): soft, near-white rims.
Color over(Color c, double coverage)
{
    auto mix = [coverage](int v) { return static_cast<int>(std::lround(255 - (255 - v) * coverage)); };
    return rgb(mix(colorRed(c)), mix(colorGreen(c)), mix(colorBlue(c)));
}

// A realistic icon on white: a shaded disc with enclosed white holes, a ring whose inside is
// white, a frame with a white interior, a stroked diagonal and soft anti-aliased edges.
PicturePtr makeIcon(std::int32_t size)
{
    auto pic = Picture::create(size, size);
    const double s = size / 512.0;
    auto disc = [&](double cx, double cy, double r, auto colour) {
        for (std::int32_t y = 0; y < size; ++y)
            for (std::int32_t x = 0; x < size; ++x) {
                const double d = std::hypot(x + 0.5 - cx * s, y + 0.5 - cy * s) - r * s;
                const double cover = std::clamp(0.5 - d, 0.0, 1.0);
                if (cover > 0)
                    pic->row(y)[x] = over(colour(x, y), cover);
            }
    };
    auto rect = [&](double x0, double y0, double x1, double y1, Color c) {
        for (auto y = static_cast<std::int32_t>(y0 * s); y < static_cast<std::int32_t>(y1 * s); ++y)
            for (auto x = static_cast<std::int32_t>(x0 * s); x < static_cast<std::int32_t>(x1 * s); ++x)
                pic->row(y)[x] = c;
    };
    auto shade = [&](std::int32_t x, std::int32_t y) {
        return rgb(40 + x * 150 / size, 60 + y * 120 / size, 200 - (x + y) * 90 / size);
    };
    auto solid = [](Color c) { return [c](std::int32_t, std::int32_t) { return c; }; };

    disc(220, 230, 170, shade);        // the main disc ...
    disc(170, 180, 40, solid(White));  // ... with enclosed white holes
    disc(280, 200, 25, solid(White));
    disc(230, 320, 30, solid(White));
    disc(400, 400, 90, solid(0x8B2500)); // a ring, white inside
    disc(400, 400, 60, solid(White));
    rect(30, 420, 250, 500, 0x206020);   // a frame, white inside
    rect(50, 440, 230, 480, White);
    for (std::int32_t i = 0; i < 140; ++i) // a thick diagonal stroke
        rect(360 + i, 40 + i, 372 + i, 52 + i, 0x303030);
    return pic;
}

const PicturePtr& icon512()
{
    static const PicturePtr pic = makeIcon(512);
    return pic;
}

void BM_CreateMask(benchmark::State& state)
{
    const auto type = static_cast<Type>(state.range(0));
    const auto depth = static_cast<std::int32_t>(state.range(1));
    const bool fill = state.range(2) != 0;
    Converter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.createMask(type, icon512(), fill, depth, 57));
}
BENCHMARK(BM_CreateMask)
    ->ArgNames({"type", "depth", "fill"})
    ->ArgsProduct({{0, 1, 2}, {1, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// What a change of settings costs: every icon of a document recomputes mask and preview.
void BM_RecomputeAllSizes(benchmark::State& state)
{
    const auto type = static_cast<Type>(state.range(0));
    const auto depth = static_cast<std::int32_t>(state.range(1));
    std::vector<std::unique_ptr<ImageItem>> items;
    for (const std::int32_t size : IconSizes) {
        items.push_back(std::make_unique<ImageItem>(size, size));
        items.back()->setImage(size == 512 ? icon512()->clone() : scaled(*icon512(), size, size));
    }
    for (auto _ : state) {
        for (auto& item : items) {
            item->makeDirty();
            item->update(type, true, depth, 57);
        }
        benchmark::DoNotOptimize(items.front()->mask());
    }
}
BENCHMARK(BM_RecomputeAllSizes)
    ->ArgNames({"type", "depth"})
    ->ArgsProduct({{0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
