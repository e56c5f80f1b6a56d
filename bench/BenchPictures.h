#pragma once
// Pictures the benchmarks work on, drawn in code.
#include "platform/pixels/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace BenchPictures {

// Mixes c towards white by a coverage of 0 (white) .. 1 (c): soft, near-white rims.
inline Color over(Color c, double coverage)
{
    auto mix = [coverage](int v) { return static_cast<int>(std::lround(255 - (255 - v) * coverage)); };
    return rgb(mix(colorRed(c)), mix(colorGreen(c)), mix(colorBlue(c)));
}

// Shapes on white, as an application icon is drawn: a shaded disc with enclosed white holes,
// a ring whose inside is white, a frame with a white interior, a stroked diagonal and soft
// anti-aliased edges.
inline PicturePtr shapesOnWhite(std::int32_t size)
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

    disc(220, 230, 170, shade);       // the main disc ...
    disc(170, 180, 40, solid(White)); // ... with enclosed white holes
    disc(280, 200, 25, solid(White));
    disc(230, 320, 30, solid(White));
    disc(400, 400, 90, solid(0x8B2500)); // a ring, white inside
    disc(400, 400, 60, solid(White));
    rect(30, 420, 250, 500, 0x206020); // a frame, white inside
    rect(50, 440, 230, 480, White);
    for (std::int32_t i = 0; i < 140; ++i) // a thick diagonal stroke
        rect(360 + i, 40 + i, 372 + i, 52 + i, 0x303030);
    return pic;
}

// A noisy photo-like picture: a sky graded from blue to pale over a darker ground, soft
// blotches of colour, and grain on every pixel of every channel, as a camera leaves it. No
// pixel is pure white, so nothing reaches the border as white: every icon is fully opaque
// but for its edge.
inline PicturePtr photoLike(std::int32_t size)
{
    auto pic = Picture::create(size, size);
    std::uint32_t noise = 2024;
    auto grain = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<int>((noise >> 24) % 33) - 16;
    };
    const double s = 512.0 / size;
    for (std::int32_t y = 0; y < size; ++y) {
        Color* row = pic->row(y);
        for (std::int32_t x = 0; x < size; ++x) {
            const double fx = x * s, fy = y * s;
            const double horizon = 300 + 25 * std::sin(fx / 60.0);
            double r, g, b;
            if (fy < horizon) {
                const double t = fy / horizon;
                r = 70 + 120 * t;
                g = 120 + 90 * t;
                b = 210 + 25 * t;
            } else {
                const double t = (fy - horizon) / (512 - horizon);
                r = 110 - 60 * t + 20 * std::sin(fx / 23.0 + fy / 31.0);
                g = 100 - 40 * t + 25 * std::cos(fx / 41.0);
                b = 60 - 30 * t;
            }
            const double blotch = std::exp(-(std::pow(fx - 350, 2) + std::pow(fy - 180, 2)) / 5000.0);
            r += 60 * blotch;
            g += 30 * blotch;
            b -= 60 * blotch;
            row[x] = rgb(std::clamp(static_cast<int>(r) + grain(), 0, 250),
                         std::clamp(static_cast<int>(g) + grain(), 0, 250),
                         std::clamp(static_cast<int>(b) + grain(), 0, 250));
        }
    }
    return pic;
}

} // namespace BenchPictures
