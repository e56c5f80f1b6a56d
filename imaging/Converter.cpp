#include "Converter.h"

#include "platform/base/Rounding.h"
#include "platform/pixels/FloodFill.h"

#include <stdexcept>

PicturePtr Converter::createMask(ConverterType type, const PicturePtr& picture, bool fill, std::int32_t depth,
                                 double transparency)
{
    if (!picture)
        throw std::invalid_argument("no picture to make a mask of");
    // The work maps live only for the call, also when it ends with an exception.
    struct ReleaseMaps {
        Converter& converter;
        ~ReleaseMaps() { converter.releaseMaps(); }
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
    createDepthMask(fill, newDepth);
}

void Converter::createFillMask(const Picture& picture)
{
    mapWidth = picture.width();
    mapHeight = picture.height();
    const std::int32_t w = mapWidth;
    const std::int32_t h = mapHeight;
    // Every white pixel starts as a fill pixel; the white areas that reach the border are then
    // flood-filled (4-connected) from the border: what is left is enclosed white.
    fillMask.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::uint8_t* cell = fillMask.data();
    for (std::int32_t y = 0; y < h; ++y) {
        const Color* s = picture.row(y);
        for (std::int32_t x = 0; x < w; ++x)
            *cell++ = s[x] == White ? FillPixel : NotWhite;
    }
    auto seed = [&](std::int32_t x, std::int32_t y) {
        if (fillMask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] ==
            FillPixel)
            floodFillCells(fillMask.data(), w, h, x, y, OutsideWhite);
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

void Converter::releaseMaps() noexcept
{
    fillMask = WorkMap();
    depthMask = WorkMap();
    hits = WorkMap();
    edgeFlags = WorkMap();
}

void Converter::createDepthMask(bool fill, std::int32_t newDepth)
{
    depth = newDepth;
    depthMask.clear();
    if (depth < 2)
        return;
    // Each pass widens the band by one pixel. A pass that changes nothing has reached the
    // band's final shape (every later pass would give the same map), so the remaining passes
    // are skipped: the result is the same, and a huge depth costs no more than the picture's
    // size allows.
    makeDepthMask(fillMask, false, fill, depthMask);
    WorkMap& next = edgeFlags;
    for (std::int64_t pass = 2; pass <= depth; ++pass) {
        makeDepthMask(depthMask, true, fill, next);
        const bool settled = next == depthMask;
        depthMask.swap(next);
        if (settled)
            break;
    }
}

void Converter::makeDepthMask(const WorkMap& input, bool previousMap, bool fill, WorkMap& out)
{
    if (previousMap)
        testMaskEdgePixel(input, fill, out);
    else
        testEdgePixel(fill, out);
    // out holds the edge flags (1, which is BandRed, or 0, which is BandBlack); white takes
    // its place. On the first pass the input is the fill map, where enclosed white is black in
    // the band map whatever the fill setting.
    const std::size_t n = out.size();
    const std::uint8_t* __restrict in = input.data();
    std::uint8_t* __restrict o = out.data();
    if (previousMap) {
        for (std::size_t i = 0; i < n; ++i)
            o[i] = in[i] == BandWhite ? BandWhite : o[i];
    } else {
        for (std::size_t i = 0; i < n; ++i)
            o[i] = in[i] == OutsideWhite ? BandWhite : in[i] == FillPixel ? BandBlack : o[i];
    }
}

void Converter::markEdges(WorkMap& edges) const
{
    // A pixel on the picture's border is an edge whatever its neighbours; any other pixel is
    // one when one of its eight neighbours (not the pixel itself) is a hit.
    edges.assign(hits.size(), 1);
    const std::int32_t w = mapWidth;
    const std::int32_t h = mapHeight;
    const auto width = static_cast<std::size_t>(w);
    for (std::int32_t y = 1; y + 1 < h; ++y) {
        const std::uint8_t* __restrict up = hits.data() + static_cast<std::size_t>(y - 1) * width;
        const std::uint8_t* __restrict mid = up + width;
        const std::uint8_t* __restrict down = mid + width;
        std::uint8_t* __restrict e = edges.data() + static_cast<std::size_t>(y) * width;
        // Branch-free, so that the compiler can work on many pixels at once.
        for (std::int32_t x = 1; x + 1 < w; ++x)
            e[x] = up[x - 1] | up[x] | up[x + 1] | mid[x - 1] | mid[x + 1] | down[x - 1] | down[x] | down[x + 1];
    }
}

void Converter::testEdgePixel(bool fill, WorkMap& edges)
{
    // A hit is source white; with fill on, only white that reaches the border.
    hits.resize(fillMask.size());
    const std::size_t n = hits.size();
    const std::uint8_t* __restrict f = fillMask.data();
    std::uint8_t* __restrict hit = hits.data();
    const std::uint8_t notHit = fill ? FillPixel : NotWhite;
    for (std::size_t i = 0; i < n; ++i)
        hit[i] = f[i] != NotWhite && f[i] != notHit;
    markEdges(edges);
}

void Converter::testMaskEdgePixel(const WorkMap& map, bool fill, WorkMap& edges)
{
    hits.resize(map.size());
    const std::size_t n = hits.size();
    const std::uint8_t* __restrict m = map.data();
    const std::uint8_t* __restrict f = fillMask.data();
    std::uint8_t* __restrict hit = hits.data();
    if (fill) {
        for (std::size_t i = 0; i < n; ++i)
            // Both tests without a branch, so that the loop vectorises.
            hit[i] = static_cast<std::uint8_t>(isMaskEdgePixel(m[i])) & static_cast<std::uint8_t>(isNotFillPixel(f[i]));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            hit[i] = isMaskEdgePixel(m[i]);
    }
    markEdges(edges);
}

const std::uint8_t* Converter::isEdgePixel(bool fill)
{
    if (depth >= 2)
        return depthMask.data(); // the band map already embodies the fill setting
    testEdgePixel(fill, edgeFlags);
    return edgeFlags.data();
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

// The fill map tells white from not white: flat needs no more of the source.
PicturePtr Converter::flatConvert(const Picture& /*picture*/, bool fill) const
{
    auto mask = Picture::createForOverwrite(mapWidth, mapHeight);
    const std::size_t n = fillMask.size();
    const std::uint8_t* __restrict cell = fillMask.data();
    Color* __restrict o = mask->data();
    // Opaque is everything but white, and with fill on enclosed white too.
    const std::uint8_t opaqueWhite = fill ? FillPixel : NotWhite;
    for (std::size_t i = 0; i < n; ++i)
        o[i] = cell[i] == NotWhite || cell[i] == opaqueWhite ? Black : White;
    return mask;
}

template <typename EdgeGrey>
PicturePtr Converter::blendConvert(const Picture& picture, bool fill, EdgeGrey edgeGrey)
{
    const std::uint8_t* edge = isEdgePixel(fill);
    const std::uint8_t* cell = fillMask.data();
    auto mask = Picture::createForOverwrite(mapWidth, mapHeight);
    for (std::int32_t y = 0; y < mapHeight; ++y) {
        const Color* s = picture.row(y);
        Color* o = mask->row(y);
        for (std::int32_t x = 0; x < mapWidth; ++x, ++cell, ++edge) {
            if (*cell != NotWhite)
                o[x] = whiteMaskPixel(*cell, fill);
            else
                o[x] = *edge == 1 ? grey(edgeGrey(s[x])) : Black;
        }
    }
    return mask;
}

PicturePtr Converter::edgeBlendConvert(const Picture& picture, bool fill)
{
    const std::int32_t g = adjustBrightness(128, toInt32(brightnessAdjust));
    return blendConvert(picture, fill, [g](Color) { return g; });
}

PicturePtr Converter::grayScaleEdgeBlendConvert(const Picture& picture, bool fill)
{
    const std::int32_t delta = toInt32(brightnessAdjust);
    return blendConvert(picture, fill, [delta](Color c) { return adjustBrightness(lightness(c), delta); });
}
