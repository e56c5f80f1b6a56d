#pragma once
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <span>

// JPEG pictures, through libjpeg.
namespace Jpeg {

// Why decode gave no picture (None: nothing went wrong so far).
enum class Failure {
    None,
    // Not a whole JPEG image: cut short, data that libjpeg finds corrupt (each of its warnings
    // about missing or corrupt data counts, but for bytes it skips on its way to a marker; not
    // those about a parameter it ignores or metadata), arithmetic-coded data that runs out
    // before its last block, or nothing it can decode.
    Damaged,
    TooLarge,    // a side larger than the largest asked for
    OutOfMemory, // the picture, or the coefficients of an image of several scans, cannot be had
    Unsupported, // a whole image of a kind libjpeg does not decode (lossless, 12 bits a sample,
                 // two components), or of more than MaxScans scans
};

// Most scans a progressive image may have. Each scan goes over every block of the components
// it codes, and a scan can cost a few bytes of the file whatever the image's size, so that a
// small file of thousands of scans would keep the decoder busy for minutes; images from real
// encoders have about ten, and one scan for each coefficient of each component of a colour
// image about two hundred.
constexpr int MaxScans = 100;

// True when the bytes begin with a JPEG start-of-image marker.
bool hasSignature(std::span<const std::uint8_t> bytes) noexcept;

// Decodes JPEG bytes into an opaque picture (greyscale, RGB, YCbCr, CMYK and YCCK images;
// baseline, extended, progressive and arithmetic-coded). Fails, saying why, for anything that
// is not a whole image of at most maxSide (and Png::MaxDecodeSide) pixels a side. An image
// whose end marker alone is missing is whole when its scans reach the last bit of every
// coefficient and their data is all there. Hostile input stays cheap: the size, the number of
// scans, the end of the image data and, for Huffman-coded images, data enough for one bit a
// block are checked before anything is allocated for the pixels; decoding stops at the first
// sign of damage, arithmetic-coded data that runs out among them; an image of several scans
// may keep the coefficients its header declares and no more. The rows are decoded straight
// into the picture's own, so that a baseline image costs its picture and libjpeg's few rows of
// working memory. Never reads outside the given bytes.
Result<PicturePtr, Failure> decode(std::span<const std::uint8_t> bytes, std::int32_t maxSide = Png::MaxDecodeSide);

} // namespace Jpeg
