#pragma once
// Tiny pictures drawn as rows of characters, one character per pixel, so that a failing test
// shows the picture. A legend maps characters to colours; the default legend is
//   '.' white   '#' black   'r' red   'g' green   'b' blue   'n' near-white 0xFAFAFA
//   '0'..'9' greys in even steps: '0' black ... '9' 0xE6E6E6 (g = 25.5 * digit, rounded)
#include "platform/pixels/Picture.h"

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace PixelArt {

using Art = std::vector<std::string>;
using Legend = std::map<char, Color>;

inline const Legend& defaultLegend()
{
    static const Legend legend = [] {
        Legend l{{'.', White}, {'#', Black}, {'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}, {'n', 0xFAFAFA}};
        for (int d = 0; d <= 9; ++d)
            l['0' + d] = grey((d * 51 + 1) / 2);
        return l;
    }();
    return legend;
}

// Builds a picture from art; every row must have the same length.
inline PicturePtr picture(const Art& art, const Legend& legend = defaultLegend())
{
    const auto h = static_cast<std::int32_t>(art.size());
    const auto w = h ? static_cast<std::int32_t>(art[0].size()) : 0;
    auto pic = Picture::create(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            pic->setPixel(x, y, legend.at(art[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    return pic;
}

// Draws a picture as art; a colour missing from the legend shows as '?'.
inline Art art(const Picture& pic, const Legend& legend = defaultLegend())
{
    std::map<Color, char> reverse;
    for (const auto& [c, colour] : legend)
        reverse.emplace(colour, c);
    Art out;
    for (std::int32_t y = 0; y < pic.height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < pic.width(); ++x) {
            const auto it = reverse.find(pic.row(y)[x]);
            row += it == reverse.end() ? '?' : it->second;
        }
        out.push_back(row);
    }
    return out;
}

// A mask as rows of opacity-free greys: each pixel's grey in hex, "00" to "FF", space-separated;
// handy when greys are not in the legend.
inline Art greys(const Picture& pic)
{
    Art out;
    for (std::int32_t y = 0; y < pic.height(); ++y) {
        std::ostringstream row;
        for (std::int32_t x = 0; x < pic.width(); ++x) {
            static const char* hex = "0123456789ABCDEF";
            const int g = colorBlue(pic.row(y)[x]);
            row << (x ? " " : "") << hex[g >> 4] << hex[g & 15];
        }
        out.push_back(row.str());
    }
    return out;
}

// How many pixels of the picture have exactly this colour.
inline std::int64_t count(const Picture& pic, Color colour)
{
    std::int64_t n = 0;
    for (std::int32_t y = 0; y < pic.height(); ++y)
        for (std::int32_t x = 0; x < pic.width(); ++x)
            n += pic.row(y)[x] == colour;
    return n;
}

} // namespace PixelArt
