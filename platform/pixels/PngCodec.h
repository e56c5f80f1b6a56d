#pragma once
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// PNG files of pictures, through libpng.
namespace Png {

// Largest side a decoded picture may have; larger images are refused before anything is
// allocated for their pixels.
constexpr std::int32_t MaxDecodeSide = 8192;

// zlib level used when no other is asked for.
constexpr int DefaultCompression = 6;

// How zlib looks for repeats in the filtered rows. Run-length only (Rle) finds nearly all
// that pictures with flat areas and gradients offer at a fraction of the default's time.
// ByContent chooses for each picture: Default where at least a quarter of the pixels (with
// their mask) repeat the pixel above them, as in drawn pictures, whose long repeats only the
// default finds; Rle otherwise, as in photo-like pictures, where run-length coding is both
// faster and smaller.
enum class Strategy { Default, Rle, ByContent };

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

// The settings for the pictures written on every save and export (a document's pictures, the
// PNG elements of ICNS files, desktop thumbnails): the Up row filter, and zlib level 1 or
// run-length coding by the picture's content. On the drawn icons of bench/bench_icon_files.cpp
// that comes within about 15% of the size of level 6 with adaptive filters in a seventh of
// the time; on the photo-like picture of bench/bench_icon_job.cpp run-length coding is 5%
// smaller than level 6 with adaptive filters and a third faster than level 1.
inline constexpr EncodeSettings QuickEncoding{1, Strategy::ByContent, false, true};

// Appends a chunk of the given four-letter type: length, type, data, and the CRC of type and
// data. data holds less than 2 GiB.
void appendChunk(Bytes& out, const char* type, std::span<const std::uint8_t> data);

// True when the bytes begin with the PNG signature.
bool hasSignature(std::span<const std::uint8_t> bytes) noexcept;

// The width and height that an image header declares.
struct DeclaredSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size that the image header declares, read without decoding anything; nothing when the
// bytes do not begin with the signature and an image header.
std::optional<DeclaredSize> declaredSize(std::span<const std::uint8_t> bytes) noexcept;

// The error decode gives when the memory for the picture cannot be had.
inline constexpr char OutOfMemoryError[] = "not enough memory for the PNG image";

// Decodes PNG bytes into a picture. An image with an alpha channel (or a transparent colour)
// gets a mask with grey = 255 - alpha, colour values as stored (straight alpha), or with
// Transparency::OverWhite is flattened over white and gets none.
// Fails, saying why, for anything that is not a whole, valid PNG of at most maxSide
// (and MaxDecodeSide) pixels a side. Hostile input stays cheap: the size and the presence of
// enough compressed data for it are checked before anything is allocated for the pixels,
// ancillary chunks (text, profiles) are skipped unread whatever length they declare, and
// compressed data after the last row is not inflated. Never reads outside the given bytes.
// The rows are decoded straight into the picture's own, so that a large image costs its
// picture (and its mask) and no more.
Result<PicturePtr> decode(std::span<const std::uint8_t> bytes, std::int32_t maxSide = MaxDecodeSide,
                          Transparency transparency = Transparency::Mask);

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

} // namespace Png
