#include "Converter.h"

#include "platform/core/Rounding.h"

#include <stdexcept>

namespace {

std::size_t pixelCount(const Picture& p) noexcept
{
    return static_cast<std::size_t>(p.width()) * static_cast<std::size_t>(p.height());
}

// The outline test for every pixel, given which pixels are hits: a pixel on the picture's
// border is an edge whatever its neighbours; any other pixel is an edge when one of its eight
// neighbours (not the pixel itself) is a hit.
std::vector<std::uint8_t> markEdges(const std::vector<std::uint8_t>& hits, std::int32_t w, std::int32_t h)
{
    std::vector<std::uint8_t> edges(hits.size(), 1);
    const auto width = static_cast<std::size_t>(w);
    for (std::int32_t y = 1; y + 1 < h; ++y) {
        const std::uint8_t* up = hits.data() + static_cast<std::size_t>(y - 1) * width;
        const std::uint8_t* mid = up + width;
        const std::uint8_t* down = mid + width;
        std::uint8_t* e = edges.data() + static_cast<std::size_t>(y) * width;
        // Branch-free, so that the compiler can work on many pixels at once.
        for (std::int32_t x = 1; x + 1 < w; ++x)
            e[x] = up[x - 1] | up[x] | up[x + 1] | mid[x - 1] | mid[x + 1] | down[x - 1] | down[x] |
                   down[x + 1];
    }
    return edges;
}

} // namespace

PicturePtr Converter::createMask(ConverterType type, const PicturePtr& picture, bool fill, std::int32_t depth,
                                 double transparency)
{
    if (!picture)
        throw std::invalid_argument("no picture to make a mask of");
    // The work maps live only for the call, also when it ends with an exception.
    struct ReleaseMaps {
        Converter& converter;
        ~ReleaseMaps()
        {
            converter.fillMask.reset();
            converter.depthMask.reset();
        }
    } release{*this};

    if (picture->isEmpty())
        return nullptr;
    initialize(*picture, fill, depth, transparency);
    switch (type) {
    case ConverterType::grayScaleEdgeBlend:
        return grayScaleEdgeBlendConvert(*picture, fill);
    case ConverterType::edgeBlend:
        return edgeBlendConvert(*picture, fill);
    case ConverterType::flat:
        return flatConvert(*picture, fill);
    }
    return nullptr;
}

void Converter::initialize(const Picture& picture, bool fill, std::int32_t newDepth, double transparency)
{
    brightnessAdjust = ((transparency * 2.0 - 100.0) / 100.0) * 255.0;
    createFillMask(picture);
    createDepthMask(picture, fill, newDepth);
}

void Converter::createFillMask(const Picture& picture)
{
    // A pixel-exact copy of the source, then every white area that reaches the border is
    // flood-filled with black: what stays white is enclosed white.
    fillMask = std::make_shared<Picture>(picture);
    fillMask->removeMask();
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    auto seed = [&](std::int32_t x, std::int32_t y) {
        if (picture.row(y)[x] == White)
            fillMask->floodFill(x, y, Black); // nothing to do where an earlier fill went
    };
    for (std::int32_t y = 0; y < h; ++y) {
        seed(0, y);
        seed(w - 1, y);
    }
    for (std::int32_t x = 0; x < w; ++x) {
        seed(x, 0);
        seed(x, h - 1);
    }
}

void Converter::createDepthMask(const Picture& picture, bool fill, std::int32_t newDepth)
{
    depth = newDepth;
    if (depth < 2) {
        depthMask.reset();
        return;
    }
    // Each pass widens the band by one pixel. A pass that changes nothing has reached the
    // band's final shape (every later pass would give the same map), so the remaining passes
    // are skipped: the result is the same, and a huge depth costs no more than the picture's
    // size allows.
    PicturePtr map = makeDepthMask(picture, false, fill);
    for (std::int64_t pass = 2; pass <= depth; ++pass) {
        PicturePtr next = makeDepthMask(*map, true, fill);
        const bool settled = *next == *map;
        map = std::move(next);
        if (settled)
            break;
    }
    depthMask = std::move(map);
}

PicturePtr Converter::makeDepthMask(const Picture& input, bool previousMap, bool fill) const
{
    const std::int32_t w = input.width();
    const std::int32_t h = input.height();
    const PixelFlags edges = previousMap ? testMaskEdgePixel(input, fill) : testEdgePixel(input, fill);
    auto out = Picture::create(w, h);
    for (std::int32_t y = 0; y < h; ++y) {
        const Color* in = input.row(y);
        const Color* fm = fillMask->row(y);
        const std::uint8_t* e = edges.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        Color* o = out->row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            if (in[x] == White) {
                // On the first pass enclosed white is black, whatever the fill setting.
                o[x] = previousMap || fm[x] != White ? White : Black;
            } else {
                o[x] = e[x] ? BandRed : Black;
            }
        }
    }
    return out;
}

Converter::PixelFlags Converter::testEdgePixel(const Picture& picture, bool fill) const
{
    PixelFlags hits(pixelCount(picture));
    std::uint8_t* hit = hits.data();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const Color* s = picture.row(y);
        const Color* fm = fillMask->row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x)
            *hit++ = s[x] == White && (!fill || fm[x] != White);
    }
    return markEdges(hits, picture.width(), picture.height());
}

Converter::PixelFlags Converter::testMaskEdgePixel(const Picture& map, bool fill) const
{
    PixelFlags hits(pixelCount(map));
    std::uint8_t* hit = hits.data();
    for (std::int32_t y = 0; y < map.height(); ++y) {
        const Color* m = map.row(y);
        const Color* fm = fillMask->row(y);
        for (std::int32_t x = 0; x < map.width(); ++x)
            *hit++ = isMaskEdgePixel(m[x]) && (!fill || fm[x] != White);
    }
    return markEdges(hits, map.width(), map.height());
}

Converter::PixelFlags Converter::isEdgePixel(const Picture& picture, bool fill) const
{
    if (depth < 2)
        return testEdgePixel(picture, fill);
    // The band map already embodies the fill setting.
    PixelFlags edges(pixelCount(*depthMask));
    std::uint8_t* e = edges.data();
    for (std::int32_t y = 0; y < depthMask->height(); ++y) {
        const Color* m = depthMask->row(y);
        for (std::int32_t x = 0; x < depthMask->width(); ++x)
            *e++ = m[x] == BandRed;
    }
    return edges;
}

std::int32_t Converter::adjustBrightness(std::int32_t value, std::int32_t delta) noexcept
{
    if (delta == 0)
        return value;
    const std::int64_t v = std::int64_t{value} + delta;
    if (v > 255)
        return 255;
    if (v < 0)
        return 0;
    return static_cast<std::int32_t>(v);
}

PicturePtr Converter::flatConvert(const Picture& picture, bool fill) const
{
    auto mask = Picture::create(picture.width(), picture.height());
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const Color* s = picture.row(y);
        Color* o = mask->row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x)
            o[x] = s[x] == White ? whiteMaskPixel(x, y, fill) : Black;
    }
    return mask;
}

template <typename EdgeGrey>
PicturePtr Converter::blendConvert(const Picture& picture, bool fill, EdgeGrey edgeGrey) const
{
    const std::int32_t w = picture.width();
    const PixelFlags edges = isEdgePixel(picture, fill);
    auto mask = Picture::create(w, picture.height());
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const Color* s = picture.row(y);
        const std::uint8_t* e = edges.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        Color* o = mask->row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            if (s[x] == White)
                o[x] = whiteMaskPixel(x, y, fill);
            else
                o[x] = e[x] ? grey(edgeGrey(s[x])) : Black;
        }
    }
    return mask;
}

PicturePtr Converter::edgeBlendConvert(const Picture& picture, bool fill) const
{
    const std::int32_t g = adjustBrightness(128, toInt32(brightnessAdjust));
    return blendConvert(picture, fill, [g](Color) { return g; });
}

PicturePtr Converter::grayScaleEdgeBlendConvert(const Picture& picture, bool fill) const
{
    const std::int32_t delta = toInt32(brightnessAdjust);
    return blendConvert(picture, fill, [delta](Color c) { return adjustBrightness(lightness(c), delta); });
}
