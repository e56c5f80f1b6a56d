#pragma once
#include "platform/core/Picture.h"

#include <cstdint>
#include <vector>

// Computes the transparency mask of an icon picture.
//
// White (exactly 0xFFFFFF) that reaches the picture's border becomes transparent, everything
// else opaque; the two edge blends give the outline pixels a grey instead, over a band whose
// width is the edge depth. With "fill interior pixels" on, white areas that do not reach the
// border stay opaque and make no outline. The edge transparency (0..100) shifts the outline
// greys towards opaque (below 50) or transparent (above 50).
//
// Masks follow the usual convention: black opaque, white fully transparent, grey g partly
// transparent (opacity 255 - g). A converter serves one call at a time: its fields are the
// running call's work state.
class Converter {
public:
    // Any 32-bit value may be held; only the three below give a mask.
    enum class ConverterType : std::int32_t { flat = 0, edgeBlend = 1, grayScaleEdgeBlend = 2 };

    // A new mask of the picture's size, or null for a type other than the three conversions
    // and for a picture without pixels (a width or height of 0). Throws std::invalid_argument
    // for a null picture. An edge depth below 2 gives a one-pixel outline.
    virtual PicturePtr createMask(ConverterType type, const PicturePtr& picture, bool fill,
                                  std::int32_t depth, double transparency);

    Converter() = default;
    Converter(const Converter&) = default;
    Converter& operator=(const Converter&) = default;
    virtual ~Converter() = default;

    // Marker colours of the band map.
    static constexpr Color BandRed = 0xFF0000u;

private:
    // One flag per pixel of a picture, row after row.
    using PixelFlags = std::vector<std::uint8_t>;

    void initialize(const Picture& picture, bool fill, std::int32_t depth, double transparency);
    void createFillMask(const Picture& picture);
    void createDepthMask(const Picture& picture, bool fill, std::int32_t depth);
    PicturePtr makeDepthMask(const Picture& input, bool previousMap, bool fill) const;

    // The outline tests, for every pixel at once. A pixel is an edge when it lies on the
    // picture's border, or when one of its eight neighbours is a hit: white in the source
    // (testEdgePixel) or white or red in the previous band map (testMaskEdgePixel); with fill
    // on, only at a neighbour that is not a fill pixel.
    PixelFlags testEdgePixel(const Picture& picture, bool fill) const;
    PixelFlags testMaskEdgePixel(const Picture& map, bool fill) const;
    // The edge test of the two edge blends: the outline test on the source for an edge depth
    // below 2, otherwise the red pixels of the band map.
    PixelFlags isEdgePixel(const Picture& picture, bool fill) const;

    static bool isMaskEdgePixel(Color c) noexcept { return c == White || c == BandRed; }
    bool isNotFillPixel(std::int32_t x, std::int32_t y) const noexcept
    {
        return fillMask->row(y)[x] != White;
    }
    static std::int32_t adjustBrightness(std::int32_t value, std::int32_t delta) noexcept;

    PicturePtr flatConvert(const Picture& picture, bool fill) const;
    PicturePtr edgeBlendConvert(const Picture& picture, bool fill) const;
    PicturePtr grayScaleEdgeBlendConvert(const Picture& picture, bool fill) const;

    // Shared by the two edge blends: the mask with every edge pixel's grey given by edgeGrey.
    template <typename EdgeGrey>
    PicturePtr blendConvert(const Picture& picture, bool fill, EdgeGrey edgeGrey) const;
    // The mask value of a white source pixel: enclosed white stays opaque with fill on.
    Color whiteMaskPixel(std::int32_t x, std::int32_t y, bool fill) const noexcept
    {
        return fill && !isNotFillPixel(x, y) ? Black : White;
    }

    PicturePtr fillMask;  // fill map of the running conversion
    PicturePtr depthMask; // band map of the running conversion (edge depth 2 or more)
    std::int32_t depth = 0;
    double brightnessAdjust = 0.0;
};
