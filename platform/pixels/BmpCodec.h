#pragma once
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <functional>
#include <span>

// BMP pictures, and the bitmaps of ICO and cursor files, decoded by the program itself so that
// every pixel has the value the file gives it, the same on every run:
//
// - Rows stored as they are at 1, 4, 8, 16, 24 and 32 bits a pixel, bottom-up or top-down; at
//   16 and 32 bits with the channel masks a header gives (5-5-5 and 8-8-8 without them). A
//   channel of any width is widened to 0..255 by repeating its bits (31 of 5 bits is 255, 16 is
//   132). An alpha mask in a header of 56 bytes and more gives opacity; otherwise a BMP is
//   opaque, whatever its fourth bytes hold.
// - Run lengths at 8 and 4 bits a pixel. Pixels that the codes skip (a line ended early, a move)
//   are palette entry 0; codes beyond the end of a row are dropped.
// - A palette index beyond the colour table is black.
// - An icon bitmap (its height counting the colour and AND bitmaps together): at 32 bits its
//   alpha bytes give opacity, or, when every one of them is 0, its AND bitmap does, as at every
//   other depth; a 32-bit bitmap may leave its AND bitmap out.
//
// The data must fill every row the header declares (the last row need not carry its padding),
// and run lengths must reach the end of the last row and code at least one pixel; anything
// short of that is damaged, and no picture is made for it. Every length is checked before it is
// used, in 64-bit arithmetic, and the sizes before anything is allocated for the pixels.
namespace Bmp {

enum class Failure {
    None,
    Damaged,     // cut short, data that cannot fill the picture, or a header that contradicts itself
    TooLarge,    // a side larger than the largest asked for
    Unsupported, // a whole bitmap of a kind not decoded here: JPEG or PNG inside, 2 or 64 bits a pixel
    OutOfMemory, // the picture cannot be had
};

// Reads into.size() bytes of the file from offset; false when the file does not hold them.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// A BMP file to decode: its start (its first bytes, as many as are at hand), its whole size, and
// a way to read the rest, so that a large bitmap is read from its file a band of rows at a time,
// not copied into memory first.
struct Source {
    std::span<const std::uint8_t> start;
    std::uint64_t size = 0;
    ReadAt read;
};

// A file held in memory whole.
Source sourceOf(std::span<const std::uint8_t> bytes);

// Makes the pictures a decoder writes into, the picture and its mask, each of whose pixels it
// writes: Picture::createForOverwrite, or for a test pictures filled beforehand, which show a
// pixel left unwritten.
using MakePicture = std::function<PicturePtr(std::int32_t width, std::int32_t height)>;

// Decodes a BMP file (its file header, then its information header) of at most maxSide pixels
// a side. With an alpha channel, the picture's opacity becomes its mask or is flattened over
// white, as asked; without one, the picture has no mask.
Result<PicturePtr, Failure> decode(const Source& file, std::int32_t maxSide = Png::MaxDecodeSide,
                                   Transparency transparency = Transparency::Mask,
                                   const MakePicture& make = Picture::createForOverwrite);

// Decodes the bitmap of an ICO or cursor file's entry: its information header, colour table,
// colour bitmap and AND bitmap. Its opacity (from its alpha bytes or its AND bitmap) becomes the
// picture's mask or is flattened over white; a 32-bit bitmap without an AND bitmap and without
// alpha is opaque.
Result<PicturePtr, Failure> decodeIconImage(std::span<const std::uint8_t> image,
                                            std::int32_t maxSide = Png::MaxDecodeSide,
                                            Transparency transparency = Transparency::Mask,
                                            const MakePicture& make = Picture::createForOverwrite);

// Whether an icon bitmap's bytes can fill the picture its header declares, at any size:
// Failure::None when they can; Damaged for a header that cannot be read or bytes too few;
// Unsupported for a kind not decoded here. Nothing is allocated.
Failure checkIconImage(std::span<const std::uint8_t> image) noexcept;

} // namespace Bmp
