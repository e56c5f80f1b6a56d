#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Scan-line flood fill over a grid of cells (pixels of a picture, flags of a work map) stored
// row after row: paints the 4-connected region of the start cell's exact value with value.
// The start must lie inside the grid.
template <typename Cell>
void floodFillCells(Cell* cells, std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, Cell value)
{
    auto row = [&](std::int32_t r) { return cells + static_cast<std::size_t>(r) * static_cast<std::size_t>(width); };
    const Cell target = row(y)[x];
    if (target == value)
        return;
    // Paint a whole horizontal span, then seed the spans above and below.
    struct Seed {
        std::int32_t x, y;
    };
    std::vector<Seed> stack{{x, y}};
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        Cell* r = row(s.y);
        if (r[s.x] != target)
            continue;
        std::int32_t lx = s.x;
        while (lx > 0 && r[lx - 1] == target)
            --lx;
        std::int32_t rx = s.x;
        while (rx + 1 < width && r[rx + 1] == target)
            ++rx;
        std::fill(r + lx, r + rx + 1, value);
        for (const std::int32_t ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            const Cell* n = row(ny);
            for (std::int32_t i = lx; i <= rx; ++i) {
                if (n[i] == target && (i == lx || n[i - 1] != target))
                    stack.push_back({i, ny});
            }
        }
    }
}
