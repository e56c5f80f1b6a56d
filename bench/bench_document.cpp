// Saving and loading a document with all seven icon sizes filled: the source picture is a
// 512-pixel drawing in the manner of an application icon (flat white background, gradients,
// anti-aliased edges, a little texture) scaled down smoothly to each size.
#include "files/QuillaryFile.h"
#include "imaging/IconSizes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Blends channel by channel, t 0 giving a and t 1 giving b. Nothing is clamped here, so callers
// keep t within 0 to 1; a channel going from 0 to 255 at t 0.5 comes to 127.5 and rounds to 128.
Color mix(Color a, Color b, double t)
{
    const auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return rgb(ch(colorRed(a), colorRed(b)), ch(colorGreen(a), colorGreen(b)), ch(colorBlue(a), colorBlue(b)));
}

PicturePtr iconLikePicture()
{
    constexpr int side = 512;
    auto pic = Picture::create(side, side);
    std::uint32_t noise = 12345;
    for (int y = 0; y < side; ++y) {
        Color* row = pic->row(y);
        for (int x = 0; x < side; ++x) {
            Color c = White;
            // A rounded square body with a vertical gradient and a faint paper texture.
            const double dx = std::max(std::abs(x - 256.0) - 150.0, 0.0);
            const double dy = std::max(std::abs(y - 270.0) - 150.0, 0.0);
            // The distance to the body's outline, negative inside: a core reaching 150 from the
            // centre each way, rounded by 40. On row 270, x 446 gives dx 40 and body 0.
            const double body = std::sqrt(dx * dx + dy * dy) - 40.0;
            if (body < 1.0) {
                // The fixed seed and the row by row order make the grain the same in every run.
                noise = noise * 1664525u + 1013904223u;
                const double grain = static_cast<double>((noise >> 24) & 7u) / 255.0;
                const Color fill = mix(0x3A7BD5, 0x00D2FF, clamp01((y - 80) / 380.0 + grain));
                // From body 0 to 1 the fill fades to white: at 0.25 a quarter is white.
                c = mix(fill, White, clamp01(body));
            }
            // A disc with a radial highlight.
            const double r = std::hypot(x - 230.0, y - 230.0);
            if (r < 111.0) {
                const Color disc = mix(0xFFF4C2, 0xF39C12, clamp01(std::hypot(x - 200.0, y - 200.0) / 140.0));
                // Mixed over c, not over white, so the rim between 110 and 111 lets the body show
                // through.
                c = mix(disc, c, clamp01(r - 110.0));
            }
            // A dark diagonal quill stroke.
            const double d = std::abs((x - y) + 40.0) / std::sqrt(2.0);
            // d is measured from the line y = x + 40: full colour up to 8, faded out by 9.
            if (d < 9.0 && x > 150 && x < 420)
                c = mix(0x1B1B2F, c, clamp01(d - 8.0));
            row[x] = c;
        }
    }
    return pic;
}

struct Sizes {
    PicturePtr pictures[IconSizes.size()];
    Sizes()
    {
        const auto source = iconLikePicture();
        for (std::size_t i = 0; i < IconSizes.size(); ++i)
            pictures[i] = scaled(*source, IconSizes[i], IconSizes[i]);
    }
};

// Drawn and scaled on the first call, then shared, so later saves neither draw nor scale again.
const Sizes& sizes()
{
    static const Sizes s;
    return s;
}

std::string saveDocument()
{
    QuillaryFile doc;
    doc.setVersion("1.0.0 Development 1");
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        doc.setImage(sizes().pictures[i], IconSizes[i]);
    doc.setSettings({true, 1, 2, 50});
    return doc.encodeData();
}

void BM_SaveDocument(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string encoded = saveDocument();
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_LoadDocument(benchmark::State& state)
{
    // Encoded before the loop, so the timing covers only parsing and reading back.
    const std::string encoded = saveDocument();
    for (auto _ : state) {
        const QuillaryFile doc(encoded);
        for (std::int32_t size : IconSizes)
            benchmark::DoNotOptimize(doc.getImage(size));
        benchmark::DoNotOptimize(doc.getSettings());
    }
}

} // namespace

BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
