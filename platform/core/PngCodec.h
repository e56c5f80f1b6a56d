#pragma once
#include "Picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// PNG files of pictures, through libpng.
namespace png {

// Largest side a decoded picture may have; larger images are refused before anything is
// allocated for their pixels.
constexpr std::int32_t MaxDecodeSide = 8192;

// zlib level used when no other is asked for.
constexpr int DefaultCompression = 6;

// How zlib looks for repeats in the filtered rows. Run-length only (Rle) finds nearly all
// that pictures with flat areas and gradients offer at a fraction of the default's time.
enum class Strategy { Default, Rle };

// Encoder settings: the zlib level, the zlib strategy, and whether each row picks the best of
// the five PNG filters (adaptive, libpng's default) or is left unfiltered.
struct EncodeSettings {
    int compression = DefaultCompression;
    Strategy strategy = Strategy::Default;
    bool adaptiveFilters = true;
    // Without adaptive filters: predict each row from the one above (the Up filter) rather than
    // leave rows unfiltered. Nearly as small as adaptive on smooth pictures, several times faster.
    bool upFilter = false;
};

// True when the bytes begin with the PNG signature.
bool hasSignature(std::span<const std::uint8_t> bytes) noexcept;

// Decodes PNG bytes into a picture. An image with an alpha channel (or a transparent colour)
// gets a mask with grey = 255 - alpha; colour values stay as stored (straight alpha).
// Returns null and sets *error for anything that is not a whole, valid PNG of at most maxSide
// (and MaxDecodeSide) pixels a side. Hostile input stays cheap: the size and the presence of
// enough compressed data for it are checked before anything is allocated for the pixels,
// ancillary chunks (text, profiles) are skipped unread whatever length they declare, and
// compressed data after the last row is not inflated. Never reads outside the given bytes.
PicturePtr decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                  std::int32_t maxSide = MaxDecodeSide);

// Encodes a picture as PNG: RGB when it has no mask, RGBA with alpha = 255 - mask grey when
// it has one.
Bytes encode(const Picture& picture, int compression = DefaultCompression);
Bytes encode(const Picture& picture, const EncodeSettings& settings);

// Encodes a picture together with a separate mask of the same size as straight RGBA with
// alpha = 255 - mask grey (a null mask is fully opaque). gamma <= 0 writes no gAMA chunk.
// Throws std::invalid_argument when the mask's size differs from the picture's.
Bytes encodeWithMask(const Picture& picture, const Picture* mask, double gamma = -1.0,
                     int compression = DefaultCompression);
Bytes encodeWithMask(const Picture& picture, const Picture* mask, double gamma, const EncodeSettings& settings);

} // namespace png
