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

// True when the bytes begin with the PNG signature.
bool hasSignature(std::span<const std::uint8_t> bytes) noexcept;

// Decodes PNG bytes into a picture. An image with an alpha channel (or a transparent colour)
// gets a mask with grey = 255 - alpha; colour values stay as stored (straight alpha).
// Returns null and sets *error for anything that is not a whole, valid PNG within the limits.
// Never reads outside the given bytes.
PicturePtr decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Encodes a picture as PNG: RGB when it has no mask, RGBA with alpha = 255 - mask grey when
// it has one.
Bytes encode(const Picture& picture, int compression = DefaultCompression);

// Encodes a picture together with a separate mask of the same size as straight RGBA with
// alpha = 255 - mask grey (a null mask is fully opaque). gamma <= 0 writes no gAMA chunk.
// Throws std::invalid_argument when the mask's size differs from the picture's.
Bytes encodeWithMask(const Picture& picture, const Picture* mask, double gamma = -1.0,
                     int compression = DefaultCompression);

} // namespace png
