#include "platform/pixels/PictureKinds.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace PictureKinds {
namespace {

bool at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) noexcept
{
    return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

constexpr Kind Png{"a PNG picture", "png"};
constexpr Kind Jpeg{"a JPEG picture", "jpeg"};
constexpr Kind Gif{"a GIF picture", "gif"};
constexpr Kind Mng{"an MNG animation", "mng"};
constexpr Kind Bmp{"a BMP picture", "bmp"};
constexpr Kind Ico{"an ICO icon file", "ico"};
constexpr Kind Cur{"a cursor file", "cur"};
constexpr Kind Icns{"an ICNS icon file", "icns"};
constexpr Kind Tiff{"a TIFF picture", "tiff"};
constexpr Kind Webp{"a WebP picture", "webp"};
constexpr Kind Heif{"a HEIF picture", "heif"};
constexpr Kind Avif{"an AVIF picture", "avif"};
constexpr Kind Jpeg2000{"a JPEG 2000 picture", "jp2"};
constexpr Kind Psd{"a Photoshop document", "psd"};
constexpr Kind Svg{"an SVG drawing", "svg"};
constexpr Kind Pbm{"a PBM picture", "pbm"};
constexpr Kind Pgm{"a PGM picture", "pgm"};
constexpr Kind Ppm{"a PPM picture", "ppm"};
constexpr Kind Xpm{"an XPM picture", "xpm"};
constexpr Kind Xbm{"an XBM picture", "xbm"};
// X10's bitmaps: 16-bit words where X11's have bytes, which no reader here decodes.
constexpr Kind X10Bitmap{"an X10 bitmap", "x10bm"};
constexpr Kind Tga{"a TGA picture", "tga"};

// A BMP file's information header is one of a few sizes.
bool isBmp(std::span<const std::uint8_t> b) noexcept
{
    if (!at(b, 0, "BM") || b.size() < 18)
        return false;
    const std::uint32_t header = ByteOrder::getLE32(b, 14);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
           header == 124;
}

// An ICO or cursor directory: reserved zero, the type, and at least one entry.
bool isIconDirectory(std::span<const std::uint8_t> b, std::uint8_t type) noexcept
{
    return b.size() >= 6 && b[0] == 0 && b[1] == 0 && b[2] == type && b[3] == 0 && (b[4] != 0 || b[5] != 0);
}

// An ISO media file's first box names its brand: "ftypheic" and the like.
const Kind* isoMediaKind(std::span<const std::uint8_t> b) noexcept
{
    if (!at(b, 4, "ftyp"))
        return nullptr;
    for (const std::string_view brand : {"avif", "avis"})
        if (at(b, 8, brand))
            return &Avif;
    for (const std::string_view brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
        if (at(b, 8, brand))
            return &Heif;
    return nullptr;
}

// A portable bitmap, grey map or pixel map: "P", the form's digit, then white space or a
// comment before the width.
const Kind* netpbmKind(std::span<const std::uint8_t> b) noexcept
{
    if (b.size() < 3 || b[0] != 'P' || std::strchr(" \t\r\n#", b[2]) == nullptr || b[2] == 0)
        return nullptr;
    switch (b[1]) {
    case '1':
    case '4':
        return &Pbm;
    case '2':
    case '5':
        return &Pgm;
    case '3':
    case '6':
        return &Ppm;
    default:
        return nullptr;
    }
}

// An X bitmap is C source: "#define name_width 16" and the rest, then the array of its data:
// of bytes ("char"), or of X10's 16-bit words ("short").
const Kind* xbmKind(std::span<const std::uint8_t> b) noexcept
{
    const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    const std::string_view head = text.substr(0, 1024);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || !head.substr(first).starts_with("#define") ||
        head.find("_width") == std::string_view::npos)
        return nullptr;
    const std::string_view declarations = text.substr(0, text.find('{'));
    return declarations.find("short") != std::string_view::npos ? &X10Bitmap : &Xbm;
}

// A TGA file has no signature; its 18-byte header is known by values that only it has
// together: a colour map type of 0 or 1, an image type (colour-mapped, true-colour or grey,
// each perhaps run-length coded) with a pixel depth it allows, a colour map where the type
// needs one, a size of at least one pixel and no interleaving.
bool isTga(std::span<const std::uint8_t> b) noexcept
{
    if (b.size() < 18)
        return false;
    const std::uint8_t mapType = b[1], type = b[2], mapBits = b[7], depth = b[16], descriptor = b[17];
    const std::uint32_t mapLength = ByteOrder::getLE16(b, 5);
    if (mapType > 1 || ByteOrder::getLE16(b, 12) == 0 || ByteOrder::getLE16(b, 14) == 0 || (descriptor & 0xC0) != 0 ||
        (descriptor & 0x0F) > 8)
        return false;
    if (mapType == 1 && (mapLength == 0 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)))
        return false;
    switch (type & ~8) {
    case 1: // colour-mapped
        return mapType == 1 && (depth == 8 || depth == 16);
    case 2: // true colour
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3: // grey
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// SVG is text: an XML declaration, comments or white space may come before the <svg tag.
bool isSvg(std::span<const std::uint8_t> b) noexcept
{
    const std::string_view text(reinterpret_cast<const char*>(b.data()), std::min<std::size_t>(b.size(), 4096));
    const std::size_t tag = text.find("<svg");
    if (tag == std::string_view::npos)
        return false;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

} // namespace

const Kind* kindOf(std::span<const std::uint8_t> b) noexcept
{
    if (at(b, 0, "\x89PNG\r\n\x1A\n"))
        return &Png;
    // The start-of-image marker alone: readers take whatever follows it for a JPEG.
    if (at(b, 0, "\xFF\xD8"))
        return &Jpeg;
    if (at(b, 0, "GIF87a") || at(b, 0, "GIF89a"))
        return &Gif;
    if (at(b, 0, "\x8AMNG\r\n\x1A\n"))
        return &Mng;
    if (isBmp(b))
        return &Bmp;
    if (isIconDirectory(b, 1))
        return &Ico;
    if (isIconDirectory(b, 2))
        return &Cur;
    if (at(b, 0, "icns"))
        return &Icns;
    if (at(b, 0, std::string_view("II*\0", 4)) || at(b, 0, std::string_view("MM\0*", 4)))
        return &Tiff;
    if (at(b, 0, "RIFF") && at(b, 8, "WEBP"))
        return &Webp;
    if (const Kind* media = isoMediaKind(b))
        return media;
    if (at(b, 0, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)) || at(b, 0, "\xFF\x4F\xFF\x51"))
        return &Jpeg2000;
    if (at(b, 0, "8BPS"))
        return &Psd;
    if (isSvg(b))
        return &Svg;
    if (const Kind* netpbm = netpbmKind(b))
        return netpbm;
    if (at(b, 0, "/* XPM */"))
        return &Xpm;
    if (const Kind* xbm = xbmKind(b))
        return xbm;
    // Last: only a header's values tell it.
    if (isTga(b))
        return &Tga;
    return nullptr;
}

} // namespace PictureKinds
