// libFuzzer target for the program's own decoder of BMP files and of the bitmaps of ICO and
// cursor files: any bytes, as a BMP file and as an icon bitmap, give a picture within the size
// asked for, its mask as large, or a reason, without reading outside them. Every pixel is one
// the file gives: each is decoded twice, into pictures filled beforehand with two different
// colours, and a pixel the decoder left unwritten tells the two apart. A BMP read from a file a
// band at a time, its start alone in memory, gives what the whole in memory gives. An icon bitmap
// whose check finds it impossible is refused. Pictures are taken up to 1024 pixels a side, so
// that a run reads many.
#include "platform/pixels/BmpCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

constexpr std::int32_t MaxSide = 1024;

Bmp::MakePicture filledWith(Color colour)
{
    return [colour](std::int32_t width, std::int32_t height) { return Picture::create(width, height, colour); };
}

void expectSame(const Result<PicturePtr, Bmp::Failure>& a, const Result<PicturePtr, Bmp::Failure>& b)
{
    if (a.ok() != b.ok())
        std::abort();
    if (!a.ok()) {
        if (a.why() != b.why() || a.why() == Bmp::Failure::None)
            std::abort();
        return;
    }
    const Picture& picture = **a;
    if (picture.width() < 1 || picture.height() < 1 || picture.width() > MaxSide || picture.height() > MaxSide)
        std::abort();
    if (const PicturePtr& mask = picture.mask();
        mask && (mask->width() != picture.width() || mask->height() != picture.height()))
        std::abort();
    for (std::int32_t y = 0; y < picture.height(); ++y)
        if (std::any_of(picture.row(y), picture.row(y) + picture.width(), [](Color c) { return c >> 24 != 0; }))
            std::abort();
    if (!(picture == **b))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const Bmp::Source whole = Bmp::sourceOf(bytes);
    const auto first = Bmp::decode(whole, MaxSide, Transparency::Mask, filledWith(0x123456));
    expectSame(first, Bmp::decode(whole, MaxSide, Transparency::Mask, filledWith(0xEDCBA9)));
    // Its first 64 bytes in memory, the rest read at offsets.
    const Bmp::Source file{bytes.first(std::min<std::size_t>(size, 64)), size,
                           [bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
                               if (offset > bytes.size() || into.size() > bytes.size() - offset)
                                   return false;
                               std::memcpy(into.data(), bytes.data() + offset, into.size());
                               return true;
                           }};
    expectSame(first, Bmp::decode(file, MaxSide, Transparency::Mask, filledWith(0xEDCBA9)));

    const auto icon = Bmp::decodeIconImage(bytes, MaxSide, Transparency::Mask, filledWith(0x123456));
    expectSame(icon, Bmp::decodeIconImage(bytes, MaxSide, Transparency::Mask, filledWith(0xEDCBA9)));
    if (Bmp::checkIconImage(bytes) == Bmp::Failure::Damaged && icon)
        std::abort();
    (void)Bmp::decodeIconImage(bytes, MaxSide, Transparency::OverWhite);
    return 0;
}
