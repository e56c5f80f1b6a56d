// Reading ICO and ICNS files into an iconObject, and BestIcon.
//
// The input is hostile: every element and entry is read only within its own declared bytes,
// which must lie inside the file; sizes are checked before anything is allocated. Structural
// damage stops reading with "damaged file" and keeps what was read before; an entry or
// element this reader cannot decode is skipped with the error set and reading goes on.
#include "files/iconObject.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Rounding.h"
#include "platform/pixels/IconDirectory.h"
#include "platform/storage/RegularFile.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* CannotOpenMessage = "Unable to open the file";
constexpr const char* UnknownFormatMessage = "Don't understand the format of this file.";
constexpr const char* DamagedMessage = "damaged file";
constexpr const char* SkippedMessage = "Some icons in this file could not be read.";

// Largest PNG side accepted inside an icon file: 256 in an ICO entry, 1024 in an ICNS element.
constexpr std::uint32_t MaxICOSide = 256;
constexpr std::uint32_t MaxICNSSide = 1024;

bool startsWith(std::span<const std::uint8_t> data, const char* text, std::size_t n)
{
    return data.size() >= n && std::memcmp(data.data(), text, n) == 0;
}

// Decodes a PNG of at most maxSide pixels a side; null when it is larger or cannot be decoded.
PicturePtr decodePNG(std::span<const std::uint8_t> data, std::uint32_t maxSide)
{
    PicturePtr picture = Png::decode(data, static_cast<std::int32_t>(maxSide)).valueOr(nullptr);
    if (picture)
        picture->ensureMask();
    return picture;
}

// Fills count components of consecutive pixels, at the given bit shift, from ICNS run-length
// data starting at *pos. A run past the last pixel is consumed in full, its surplus dropped.
// False when the data ends first.
bool readPlane(std::span<const std::uint8_t> data, std::size_t* pos, Color* pixels, std::size_t count, int shift)
{
    const Color keep = ~(Color{0xFF} << shift);
    std::size_t filled = 0;
    std::size_t p = *pos;
    while (filled < count) {
        if (p >= data.size())
            return false;
        const std::uint8_t control = data[p++];
        if (control & 0x80) {
            const std::size_t n = control - 125u;
            if (p >= data.size())
                return false;
            const Color value = Color{data[p++]} << shift;
            const std::size_t end = std::min(count, filled + n);
            for (std::size_t i = filled; i < end; ++i)
                pixels[i] = (pixels[i] & keep) | value;
            filled += n;
        } else {
            const std::size_t n = control + 1u;
            if (n > data.size() - p)
                return false;
            const std::size_t end = std::min(count, filled + n);
            for (std::size_t i = filled; i < end; ++i)
                pixels[i] = (pixels[i] & keep) | Color{data[p + (i - filled)]} << shift;
            filled += n;
            p += n;
        }
    }
    *pos = p;
    return true;
}

} // namespace

void iconObject::OpenAsIcon(const std::string& path)
{
    Error = false;
    ErrorMessage.clear();
    const auto contents = readWholeFile(path, MaxFileBytes);
    if (path.empty() || !contents) {
        fail(CannotOpenMessage);
        return;
    }
    readIconData({reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()});
}

void iconObject::readIconData(std::span<const std::uint8_t> data)
{
    Error = false;
    ErrorMessage.clear();
    m_pixelsLeft = MaxPixelsRead;
    if (startsWith(data, "icns", 4)) {
        FileFormat = FormatICNS;
        readICNS(data);
    } else if (startsWith(data, "\0\0\1\0", 4)) {
        FileFormat = FormatICO;
        processICO(data);
    } else {
        fail(UnknownFormatMessage);
        FileFormat = FormatNone;
    }
}

// Takes a picture of width x height from what is left of the file's pixel allowance; false
// when it does not fit.
bool iconObject::spendPixels(std::uint64_t width, std::uint64_t height) noexcept
{
    if (width * height > m_pixelsLeft)
        return false;
    m_pixelsLeft -= width * height;
    return true;
}

// ICNS (big-endian): "icns", the file length, then elements of a code, a length counting the
// whole element with its 8 header bytes, and data.
void iconObject::readICNS(std::span<const std::uint8_t> data)
{
    if (data.size() < 8) {
        fail(DamagedMessage);
        return;
    }
    struct ImageKind {
        char code[5];
        std::int32_t size;
        PicturePtr iconObject::*property;
    };
    // Besides the elements this class writes, the PNG elements of 16, 32 and 128 pixels.
    static constexpr std::array<ImageKind, 8> images{{{"ic08", 256, &iconObject::ResolutionIndependant},
                                                      {"it32", 128, &iconObject::Thumbnail},
                                                      {"ic07", 128, &iconObject::Thumbnail},
                                                      {"ih32", 48, &iconObject::Huge},
                                                      {"il32", 32, &iconObject::Large},
                                                      {"icp5", 32, &iconObject::Large},
                                                      {"is32", 16, &iconObject::small},
                                                      {"icp4", 16, &iconObject::small}}};
    static constexpr std::array<ImageKind, 4> masks{{{"t8mk", 128, &iconObject::Thumbnail},
                                                     {"h8mk", 48, &iconObject::Huge},
                                                     {"l8mk", 32, &iconObject::Large},
                                                     {"s8mk", 16, &iconObject::small}}};

    const std::uint64_t declared = ByteOrder::getBE32(data, 4);
    const std::uint64_t end = std::min<std::uint64_t>(declared, data.size());
    std::uint64_t pos = 8;
    while (pos < end) {
        if (data.size() - pos < 8) {
            fail(DamagedMessage);
            return;
        }
        const auto header = data.subspan(static_cast<std::size_t>(pos), 8);
        const std::uint32_t length = ByteOrder::getBE32(header, 4);
        if (length < 8 || length > data.size() - pos) {
            fail(DamagedMessage);
            return;
        }
        const auto element = data.subspan(static_cast<std::size_t>(pos) + 8, length - 8);
        for (const ImageKind& kind : images) {
            if (!startsWith(header, kind.code, 4))
                continue;
            const ReadResult r = read32BitIcon(element, kind.size, length, &(this->*kind.property));
            if (r == ReadResult::Damaged || r == ReadResult::OverLimit) {
                fail(r == ReadResult::Damaged ? DamagedMessage : SkippedMessage);
                return;
            }
            if (r == ReadResult::Skipped)
                fail(SkippedMessage);
        }
        for (const ImageKind& kind : masks) {
            PicturePtr& picture = this->*kind.property;
            if (!startsWith(header, kind.code, 4) || !picture)
                continue;
            const PicturePtr mask = read8bitMask(element, kind.size);
            if (!mask) {
                fail(DamagedMessage);
                return;
            }
            picture->ensureMask()->drawPicture(*mask, 0, 0);
        }
        pos += length;
    }
    // A file cut where an element ends reads whole up to there; its header tells what is missing.
    if (declared > data.size())
        fail(DamagedMessage);
}

// One ICNS image element read as a size x size picture, or a PNG at its own size.
// Forms: PNG; "ARGB" followed by run-length planes alpha, red, green, blue; raw alpha, red,
// green, blue when the element holds four bytes per pixel; else run-length planes red, green,
// blue, optionally after four zero bytes. JPEG 2000 is not decoded.
iconObject::ReadResult iconObject::read32BitIcon(std::span<const std::uint8_t> element, std::int32_t size,
                                                 std::uint32_t length, PicturePtr* into)
{
    if (Png::hasSignature(element)) {
        const auto declared = Png::declaredSize(element);
        if (declared && declared->width <= MaxICNSSide && declared->height <= MaxICNSSide &&
            !spendPixels(declared->width, declared->height))
            return ReadResult::OverLimit;
        PicturePtr picture = decodePNG(element, MaxICNSSide);
        if (!picture)
            return ReadResult::Skipped;
        *into = std::move(picture);
        return ReadResult::Stored;
    }
    if (startsWith(element, "\0\0\0\x0cjP  ", 8) || startsWith(element, "\xff\x4f\xff\x51", 4))
        return ReadResult::Skipped;

    if (!spendPixels(static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(size)))
        return ReadResult::OverLimit;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    auto picture = Picture::create(size, size);
    Color* pixels = picture->data();
    Picture& mask = *picture->ensureMask();
    std::size_t pos = 0;
    if (startsWith(element, "ARGB", 4)) {
        pos = 4;
        auto alpha = Picture::create(size, size, Black);
        if (!readPlane(element, &pos, alpha->data(), count, 0))
            return ReadResult::Damaged;
        for (int shift : {16, 8, 0})
            if (!readPlane(element, &pos, pixels, count, shift))
                return ReadResult::Damaged;
        const Color* a = alpha->data();
        Color* m = mask.data();
        for (std::size_t i = 0; i < count; ++i)
            m[i] = maskFromOpacity(static_cast<int>(a[i]));
    } else if (toInt32(static_cast<double>(length) / static_cast<double>(count)) == 4) {
        if (element.size() < count * 4)
            return ReadResult::Damaged;
        const std::uint8_t* in = element.data();
        Color* m = mask.data();
        for (std::size_t i = 0; i < count; ++i, in += 4) {
            m[i] = maskFromOpacity(in[0]);
            pixels[i] = rgb(in[1], in[2], in[3]);
        }
    } else {
        if (element.size() >= 4 && ByteOrder::getBE32(element, 0) == 0)
            pos = 4;
        for (int shift : {16, 8, 0})
            if (!readPlane(element, &pos, pixels, count, shift))
                return ReadResult::Damaged;
    }
    *into = std::move(picture);
    return ReadResult::Stored;
}

// One ICNS 8-bit mask element as a grey mask picture (255 opaque becomes black); null when the
// element holds fewer than size x size bytes.
PicturePtr iconObject::read8bitMask(std::span<const std::uint8_t> element, std::int32_t size)
{
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (element.size() < count)
        return nullptr;
    auto mask = Picture::create(size, size);
    Color* m = mask->data();
    for (std::size_t i = 0; i < count; ++i)
        m[i] = maskFromOpacity(element[i]);
    return mask;
}

PicturePtr* iconObject::propertyForWidth(std::int32_t width) noexcept
{
    switch (width) {
    case 16:
        return &small;
    case 24:
        return &WindowsToolBar;
    case 32:
        return &Large;
    case 48:
        return &Huge;
    case 128:
        return &Thumbnail;
    case 256:
        return &ResolutionIndependant;
    default:
        return nullptr;
    }
}

// ICO (little-endian): a 6-byte header, 16-byte directory entries, and at each entry's offset
// a BITMAPINFOHEADER with palette, colour bitmap and AND bitmap, or a PNG.
void iconObject::processICO(std::span<const std::uint8_t> data)
{
    Error = false;
    ErrorMessage.clear();
    bool whole = false;
    for (const IconDirectory::Entry& entry : IconDirectory::entries(data, &whole)) {
        const ReadResult r = readICOImage(entry.image, entry.colourCount);
        if (r == ReadResult::Damaged || r == ReadResult::OverLimit) {
            fail(r == ReadResult::Damaged ? DamagedMessage : SkippedMessage);
            return;
        }
        if (r == ReadResult::Skipped)
            fail(SkippedMessage);
    }
    // The entries before the first that does not lie within the file are read.
    if (!whole)
        fail(DamagedMessage);
}

// AND bitmap: rows from the bottom up, one bit per pixel (bit 7 first), each row padded to
// four bytes; a bit of 1 makes the mask pixel white (transparent). False when data is short.
bool iconObject::read1BitICOMask(std::span<const std::uint8_t> data, Picture& mask)
{
    const std::int32_t w = mask.width(), h = mask.height();
    const std::size_t stride = static_cast<std::size_t>((w + 31) / 32 * 4);
    if (data.size() / stride < static_cast<std::size_t>(h))
        return false;
    for (std::int32_t row = 0; row < h; ++row) {
        const std::uint8_t* bits = data.data() + static_cast<std::size_t>(row) * stride;
        Color* m = mask.row(h - 1 - row);
        for (std::int32_t x = 0; x < w; ++x)
            if (bits[x / 8] & (0x80 >> (x % 8)))
                m[x] = White;
    }
    return true;
}

// One ICO image within its own bytes, stored by its width (16, 24, 32, 48, 128, 256; other
// widths are passed over without being decoded). Colour depths 32, 8, 4 and 1 are decoded.
iconObject::ReadResult iconObject::readICOImage(std::span<const std::uint8_t> image, std::uint32_t colourCount)
{
    if (Png::hasSignature(image)) {
        const auto declared = Png::declaredSize(image);
        if (!declared || declared->width == 0 || declared->height == 0 || declared->width > MaxICOSide ||
            declared->height > MaxICOSide)
            return ReadResult::Skipped;
        const std::uint32_t w = declared->width;
        const std::uint32_t h = declared->height;
        PicturePtr* property = propertyForWidth(static_cast<std::int32_t>(w));
        if (!property)
            return ReadResult::Stored;
        if (!spendPixels(w, h))
            return ReadResult::OverLimit;
        PicturePtr picture = decodePNG(image, MaxICOSide);
        if (!picture)
            return ReadResult::Skipped;
        *property = std::move(picture);
        return ReadResult::Stored;
    }

    if (image.size() < 40)
        return ReadResult::Damaged;
    const auto width = static_cast<std::int32_t>(ByteOrder::getLE32(image, 4));
    const auto doubledHeight = static_cast<std::int32_t>(ByteOrder::getLE32(image, 8));
    const std::uint32_t depth = ByteOrder::getLE16(image, 14);
    const std::int32_t height = toInt32(doubledHeight / 2.0);
    if (width < 1 || width > 256 || height < 1 || height > 256)
        return ReadResult::Skipped;
    if (depth != 32 && depth != 8 && depth != 4 && depth != 1)
        return ReadResult::Skipped;
    PicturePtr* property = propertyForWidth(width);
    if (!property)
        return ReadResult::Stored;

    // A colour count of 0 means the whole palette of the depth; 8-bit entries always carry 256.
    std::uint32_t paletteSize = colourCount;
    if (depth == 8 || (depth < 8 && colourCount == 0))
        paletteSize = 1u << depth;
    std::size_t pos = 40;
    if ((image.size() - pos) / 4 < paletteSize)
        return ReadResult::Damaged;
    std::array<Color, 256> palette{};
    for (std::uint32_t i = 0; i < paletteSize; ++i, pos += 4)
        if (i < palette.size())
            palette[i] = rgb(image[pos + 2], image[pos + 1], image[pos]);

    const std::size_t stride = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
    if ((image.size() - pos) / stride < static_cast<std::size_t>(height))
        return ReadResult::Damaged;
    if (!spendPixels(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        return ReadResult::OverLimit;
    auto picture = Picture::create(width, height);
    Picture& mask = *picture->ensureMask();
    const std::uint32_t colours = std::min<std::uint32_t>(paletteSize, 1u << std::min<std::uint32_t>(depth, 8));
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* in = image.data() + pos + static_cast<std::size_t>(row) * stride;
        const std::int32_t y = height - 1 - row;
        Color* p = picture->row(y);
        if (depth == 32) {
            Color* m = mask.row(y);
            for (std::int32_t x = 0; x < width; ++x, in += 4) {
                p[x] = rgb(in[2], in[1], in[0]);
                m[x] = maskFromOpacity(in[3]);
            }
            continue;
        }
        const std::uint32_t perByte = 8 / depth;
        const std::uint32_t low = (1u << depth) - 1;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t bitsFromTop = static_cast<std::uint32_t>(x) % perByte * depth;
            const std::uint32_t index = in[static_cast<std::uint32_t>(x) / perByte] >> (8 - depth - bitsFromTop) & low;
            p[x] = index < colours ? palette[index] : Black;
        }
    }
    pos += stride * static_cast<std::size_t>(height);
    if (depth != 32 && !read1BitICOMask(image.subspan(pos), mask))
        return ReadResult::Damaged;
    *property = std::move(picture);
    return ReadResult::Stored;
}

PicturePtr iconObject::BestIcon(std::int32_t size)
{
    if (size < 1 || size > 1024)
        return nullptr;
    struct Nominal {
        std::int32_t size;
        PicturePtr* property;
    };
    const std::array<Nominal, 7> bySize{{{12, &tiny},
                                         {16, &small},
                                         {24, &WindowsToolBar},
                                         {32, &Large},
                                         {48, &Huge},
                                         {128, &Thumbnail},
                                         {256, &ResolutionIndependant}}};
    for (const Nominal& n : bySize)
        if (n.size == size && *n.property)
            return *n.property;

    // The smallest stored picture at least as large as asked, else the largest below
    // (ResolutionIndependant takes any size, so the fallback never reaches it).
    const Picture* source = nullptr;
    for (const Nominal& n : bySize)
        if (*n.property && (size <= n.size || n.size == 256)) {
            source = n.property->get();
            break;
        }
    for (auto it = bySize.rbegin(); !source && it != bySize.rend(); ++it)
        if (*it->property)
            source = it->property->get();
    if (!source)
        return nullptr;
    PicturePtr result = scaled(*source, size, size);
    result->ensureMask();
    return result;
}
