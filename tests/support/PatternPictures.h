#pragma once
// Pictures of many colours for tests, so that a lost or moved pixel shows: a pixel's colour
// follows from its place, and a seed makes pictures of one size differ.
#include "platform/pixels/Picture.h"

#include <cstdint>

namespace PatternPictures {

// A square picture of side pixels, every pixel of the pattern.
inline PicturePtr pattern(std::int32_t side, int seed = 0)
{
    auto pic = Picture::create(side, side);
    for (std::int32_t y = 0; y < side; ++y) {
        Color* row = pic->row(y);
        for (std::int32_t x = 0; x < side; ++x)
            row[x] = rgb(x * 7 + seed, y * 13 + seed * 3, (x ^ y) + seed * 5);
    }
    return pic;
}

// The same picture in a frame of white one pixel wide, so that its mask has an edge.
inline PicturePtr framedPattern(std::int32_t side, int seed = 0)
{
    auto pic = Picture::create(side, side, White);
    for (std::int32_t y = 1; y < side - 1; ++y) {
        Color* row = pic->row(y);
        for (std::int32_t x = 1; x < side - 1; ++x)
            row[x] = rgb(x * 7 + seed, y * 13 + seed * 3, (x ^ y) + seed * 5);
    }
    return pic;
}

} // namespace PatternPictures
