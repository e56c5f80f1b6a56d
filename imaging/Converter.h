#pragma once
#include "platform/pixels/Picture.h"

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
    virtual PicturePtr createMask(ConverterType type, const PicturePtr& picture, bool fill, std::int32_t depth,
                                  double transparency);

    Converter() = default;
    Converter(const Converter&) = default;
    Converter& operator=(const Converter&) = default;
    virtual ~Converter() = default;

private:
    // A work map: one byte per pixel of the running conversion's picture, row after row.
    using WorkMap = std::vector<std::uint8_t>;

    // Cells of the fill map: white that reaches the border, and enclosed white (a fill pixel).
    static constexpr std::uint8_t NotWhite = 0;
    static constexpr std::uint8_t OutsideWhite = 1;
    static constexpr std::uint8_t FillPixel = 2;
    // Cells of the band map: the edge band, white that reaches the border, everything else.
    // A red cell reads as 1, like an edge flag.
    static constexpr std::uint8_t BandBlack = 0;
    static constexpr std::uint8_t BandRed = 1;
    static constexpr std::uint8_t BandWhite = 2;

    void initialize(const Picture& picture, bool fill, std::int32_t depth, double transparency);
    void createFillMask(const Picture& picture);
    void createDepthMask(bool fill, std::int32_t depth);
    // One pass of the band map into out: the first from the fill map (previousMap false),
    // every later one from the previous band map.
    void makeDepthMask(const WorkMap& input, bool previousMap, bool fill, WorkMap& out);

    // The outline tests, for every pixel at once, into edges (1 marks an edge). A pixel is an
    // edge when it lies on the picture's border, or when one of its eight neighbours is a hit:
    // white in the source (testEdgePixel) or white or red in the previous band map
    // (testMaskEdgePixel); with fill on, only at a neighbour that is not a fill pixel.
    void testEdgePixel(bool fill, WorkMap& edges);
    void testMaskEdgePixel(const WorkMap& map, bool fill, WorkMap& edges);
    void markEdges(WorkMap& edges) const;
    // The edge test of the two edge blends, for every pixel (1 marks an edge): the outline
    // test on the source for an edge depth below 2, otherwise the band map's red cells.
    const std::uint8_t* isEdgePixel(bool fill);

    static bool isMaskEdgePixel(std::uint8_t cell) noexcept { return cell != BandBlack; }
    static bool isNotFillPixel(std::uint8_t cell) noexcept { return cell != FillPixel; }
    static std::int32_t adjustBrightness(std::int32_t value, std::int32_t delta) noexcept;

    PicturePtr flatConvert(const Picture& picture, bool fill) const;
    PicturePtr edgeBlendConvert(const Picture& picture, bool fill);
    PicturePtr grayScaleEdgeBlendConvert(const Picture& picture, bool fill);

    // Shared by the two edge blends: the mask with every edge pixel's grey given by edgeGrey.
    template <typename EdgeGrey>
    PicturePtr blendConvert(const Picture& picture, bool fill, EdgeGrey edgeGrey);
    // The mask value of a white source pixel: enclosed white stays opaque with fill on.
    static Color whiteMaskPixel(std::uint8_t fillCell, bool fill) noexcept
    {
        return fill && fillCell == FillPixel ? Black : White;
    }
    // Empties the work maps and gives their memory back to the heap, where the next call
    // finds it (the program keeps freed memory for reuse: platform/process/MemoryReuse.h):
    // the seven icons of a document do not each hold maps between their masks.
    void releaseMaps() noexcept;

    WorkMap fillMask;  // fill map of the running conversion; empty outside createMask
    WorkMap depthMask; // band map of the running conversion (edge depth 2 or more)
    std::int32_t depth = 0;
    double brightnessAdjust = 0.0;
    std::int32_t mapWidth = 0; // size of the running conversion's picture and maps
    std::int32_t mapHeight = 0;
    WorkMap hits;      // scratch: which pixels the outline test counts as hits
    WorkMap edgeFlags; // scratch: edge flags of the source, or the next band map
};
