// Mask computation: one 512 px icon for every converter type, edge depth and fill setting, and
// the recompute of all seven icon sizes of one document.
//   bench_mask --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "BenchPictures.h"
#include "imaging/Converter.h"
#include "imaging/IconSizes.h"
#include "imaging/ImageItem.h"
#include "platform/pixels/Picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Type = Converter::ConverterType;

const PicturePtr& icon512()
{
    static const PicturePtr pic = BenchPictures::shapesOnWhite(512);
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
    const SettingsState settings{true, static_cast<std::int32_t>(type), depth, 57};
    std::vector<std::unique_ptr<ImageItem>> icons;
    for (const std::int32_t side : IconSizes) {
        icons.push_back(std::make_unique<ImageItem>(side, side));
        icons.back()->setImage(side == 512 ? icon512()->clone() : scaled(*icon512(), side, side));
    }
    for (auto _ : state) {
        for (const auto& item : icons) {
            item->makeDirty();
            item->update(settings);
        }
        benchmark::DoNotOptimize(icons.front()->mask());
    }
}
BENCHMARK(BM_RecomputeAllSizes)
    ->ArgNames({"type", "depth"})
    ->ArgsProduct({{0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
