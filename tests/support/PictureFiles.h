#pragma once
// Picture files of the formats that Qt's readers decode, made in code byte by byte, so that a
// test can make them whole, cut them short or have their headers declare what their data
// cannot fill: BMP, GIF, the portable maps, XPM and XBM, and ICO files of given images.
#include "platform/base/ByteOrder.h"
#include "platform/pixels/Picture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace PictureFiles {

using Bytes = std::vector<std::uint8_t>;

inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// ---- BMP --------------------------------------------------------------------------------------

// A BMP file: the file header, a 40-byte information header, the palette and the pixel data
// as given.
inline Bytes bmpFile(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                     const std::vector<Color>& palette, const Bytes& pixels)
{
    const auto start = static_cast<std::uint32_t>(14 + 40 + 4 * palette.size());
    Bytes out{'B', 'M'};
    ByteOrder::putLE32(out, start + static_cast<std::uint32_t>(pixels.size()));
    ByteOrder::putLE32(out, 0);
    ByteOrder::putLE32(out, start);
    ByteOrder::putLE32(out, 40);
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(width));
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(height));
    ByteOrder::putLE16(out, 1);
    ByteOrder::putLE16(out, bits);
    ByteOrder::putLE32(out, compression);
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(pixels.size()));
    ByteOrder::putLE32(out, 2835);
    ByteOrder::putLE32(out, 2835);
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(palette.size()));
    ByteOrder::putLE32(out, 0);
    for (const Color c : palette)
        ByteOrder::putLE32(out, c);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Rows of 24-bit pixels of one colour, each padded to four bytes.
inline Bytes rows24(std::int32_t width, std::int32_t rows, Color colour)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    Bytes row(stride, 0);
    for (std::int32_t x = 0; x < width; ++x) {
        row[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colorBlue(colour));
        row[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(colorGreen(colour));
        row[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(colorRed(colour));
    }
    Bytes out(stride * static_cast<std::size_t>(rows));
    for (std::size_t at = 0; at < out.size(); at += stride)
        std::copy(row.begin(), row.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
}

// A 24-bit BMP of one colour.
inline Bytes bmp(std::int32_t width, std::int32_t height, Color colour)
{
    return bmpFile(width, height, 24, 0, {}, rows24(width, height < 0 ? -height : height, colour));
}

// Rows of 16- or 32-bit pixels, each padded to four bytes: value(x, stored) for the row stored
// `stored`-th (the bottom row first in a bottom-up bitmap).
template <typename Value>
Bytes packedRows(std::int32_t width, std::int32_t rows, std::uint16_t bits, Value&& value)
{
    Bytes out;
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::size_t start = out.size();
        for (std::int32_t x = 0; x < width; ++x)
            (bits == 16 ? ByteOrder::putLE16 : ByteOrder::putLE32)(out, value(x, y));
        out.resize(start + (out.size() - start + 3) / 4 * 4, 0);
    }
    return out;
}

// A BMP of 16 or 32 bits a pixel whose header gives its channel masks: red, green and blue
// after a header of 40 bytes, or all four (alpha last) within a header of 56 or 124 bytes.
inline Bytes bmpWithMasks(std::int32_t width, std::int32_t height, std::uint16_t bits,
                          const std::vector<std::uint32_t>& masks, std::uint32_t headerBytes, const Bytes& pixels)
{
    Bytes header;
    ByteOrder::putLE32(header, headerBytes);
    ByteOrder::putLE32(header, static_cast<std::uint32_t>(width));
    ByteOrder::putLE32(header, static_cast<std::uint32_t>(height));
    ByteOrder::putLE16(header, 1);
    ByteOrder::putLE16(header, bits);
    ByteOrder::putLE32(header, 3); // bit fields
    ByteOrder::putLE32(header, static_cast<std::uint32_t>(pixels.size()));
    for (int i = 0; i < 4; ++i)
        ByteOrder::putLE32(header, i < 2 ? 2835 : 0);
    for (std::size_t i = 0; i < (headerBytes == 40 ? 3 : 4); ++i)
        ByteOrder::putLE32(header, i < masks.size() ? masks[i] : 0);
    if (headerBytes > 40)
        header.resize(headerBytes, 0);
    const auto start = static_cast<std::uint32_t>(14 + header.size());
    Bytes out{'B', 'M'};
    ByteOrder::putLE32(out, start + static_cast<std::uint32_t>(pixels.size()));
    ByteOrder::putLE32(out, 0);
    ByteOrder::putLE32(out, start);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// 8-bit run-length data: `rows` rows of palette index 1, each in runs of at most 255 pixels and
// ended, then the end of the bitmap.
inline Bytes runLengthRows(std::int32_t width, std::int32_t rows)
{
    Bytes out;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t left = width; left > 0; left -= 255)
            out.insert(out.end(), {static_cast<std::uint8_t>(left > 255 ? 255 : left), 1});
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

// ---- GIF --------------------------------------------------------------------------------------

// A GIF of one frame of width x height on a screen of its size (unless given), two colours
// (black, red), whose LZW data codes the first `pixels` pixels in red. Every code stays 3 bits
// wide: a clear code comes before every two pixels, so that the string table never grows.
inline Bytes gif(std::uint16_t width, std::uint16_t height, std::uint64_t pixels, std::uint16_t screenWidth = 0,
                 std::uint16_t screenHeight = 0)
{
    Bytes out = text("GIF89a");
    ByteOrder::putLE16(out, screenWidth ? screenWidth : width);
    ByteOrder::putLE16(out, screenHeight ? screenHeight : height);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 0, 0}); // a table of two colours
    out.push_back(0x2C);
    ByteOrder::putLE16(out, 0);
    ByteOrder::putLE16(out, 0);
    ByteOrder::putLE16(out, width);
    ByteOrder::putLE16(out, height);
    out.push_back(0);
    out.push_back(2); // the LZW code size: clear 4, end 5
    Bytes data;
    std::uint32_t bits = 0, count = 0;
    const auto put = [&](std::uint32_t code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::uint64_t i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(4);
        put(1);
    }
    put(5);
    if (count > 0)
        data.push_back(static_cast<std::uint8_t>(bits));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// A GIF of one frame of width x height all in red, its LZW data compressed as an encoder
// compresses a run of one colour: each code stands for one pixel more than the one before,
// and a clear code starts the table again once it is full. 8192 x 8192 pixels take 48 KB.
inline Bytes gifOfOneColour(std::uint16_t width, std::uint16_t height)
{
    Bytes out = text("GIF89a");
    ByteOrder::putLE16(out, width);
    ByteOrder::putLE16(out, height);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 0, 0, 0x2C, 0, 0, 0, 0});
    ByteOrder::putLE16(out, width);
    ByteOrder::putLE16(out, height);
    out.insert(out.end(), {0, 2}); // no colour table of its own; the LZW code size: clear 4, end 5
    constexpr std::uint32_t Clear = 4, End = 5, First = 6, TableSize = 4096;
    Bytes data;
    std::uint64_t bits = 0;
    std::uint32_t count = 0, size = 3, next = First, longest = 1;
    const auto put = [&](std::uint32_t code) {
        bits |= std::uint64_t{code} << count;
        count += size;
        while (count >= 8) {
            data.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(Clear);
    for (std::uint64_t left = std::uint64_t{width} * height; left > 0;) {
        if (next == TableSize) {
            put(Clear);
            size = 3, next = First, longest = 1;
        }
        // The longest string of red in the table: the pixel itself, or the code made for its length.
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(longest, left));
        put(length == 1 ? 1 : First + length - 2);
        left -= length;
        // The decoder makes the entry one code later, and widens its codes when its next entry
        // reaches the width's limit.
        ++next;
        longest = std::max(longest, length + 1);
        if (next - 1 == (1u << size) && size < 12)
            ++size;
    }
    put(End);
    if (count > 0)
        data.push_back(static_cast<std::uint8_t>(bits));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// ---- Text formats -----------------------------------------------------------------------------

// A binary pixel map of one grey.
inline Bytes ppm(std::uint32_t width, std::uint32_t height, std::uint8_t grey = 0x80)
{
    Bytes out = text("P6\n# made by a test\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
    out.insert(out.end(), static_cast<std::size_t>(width) * height * 3, grey);
    return out;
}

// An X pixmap of width x height in one colour, "a".
inline std::string xpm(std::uint32_t width, std::uint32_t height)
{
    std::string out = "/* XPM */\nstatic char *picture[] = {\n\"" + std::to_string(width) + " " +
                      std::to_string(height) + " 1 1\",\n\"a c #FF0000\",\n";
    for (std::uint32_t y = 0; y < height; ++y) {
        out += '"';
        out.append(width, 'a');
        out += y + 1 < height ? "\",\n" : "\"\n";
    }
    out += "};\n";
    return out;
}

// An X bitmap of width x height, every pixel set, with `bytes` of its data (all by default).
inline std::string xbm(std::uint32_t width, std::uint32_t height, std::int64_t bytes = -1)
{
    std::string out = "#define picture_width " + std::to_string(width) + "\n#define picture_height " +
                      std::to_string(height) + "\nstatic unsigned char picture_bits[] = {\n";
    const std::int64_t all = static_cast<std::int64_t>((width + 7) / 8 * height);
    for (std::int64_t i = 0; i < (bytes < 0 ? all : bytes); ++i)
        out += i ? ", 0xff" : "0xff";
    return out + "};\n";
}

// ---- ICO --------------------------------------------------------------------------------------

// The information header of an icon file's bitmap of side x side, its height counting the colour
// and AND bitmaps, declaring `colours` entries of its colour table (0: all its depth has).
inline Bytes iconBitmapHeader(std::int32_t side, std::uint16_t bits, std::uint32_t colours)
{
    Bytes out;
    ByteOrder::putLE32(out, 40);
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(side));
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(2 * side));
    ByteOrder::putLE16(out, 1);
    ByteOrder::putLE16(out, bits);
    for (int i = 0; i < 4; ++i)
        ByteOrder::putLE32(out, 0);
    ByteOrder::putLE32(out, colours);
    ByteOrder::putLE32(out, 0);
    return out;
}

// An icon bitmap whose header declares another width and (doubled) height.
inline Bytes declaringSize(Bytes bitmap, std::uint32_t width, std::uint32_t doubledHeight)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bitmap[4 + i] = static_cast<std::uint8_t>(width >> (8 * i));
        bitmap[8 + i] = static_cast<std::uint8_t>(doubledHeight >> (8 * i));
    }
    return bitmap;
}

// The bitmap of an icon file's entry: the information header (its height counting the colour
// and AND bitmaps), a palette for 8 bits and less, colour rows of palette index 1 or of the
// colour, and an AND bitmap of opaque pixels (left out when withMask is false).
inline Bytes iconBitmap(std::int32_t side, std::uint16_t bits, Color colour, bool withMask = true)
{
    Bytes out = iconBitmapHeader(side, bits, 0);
    if (bits <= 8) {
        ByteOrder::putLE32(out, 0);
        ByteOrder::putLE32(out, colour);
        for (std::uint32_t i = 2; i < (1u << bits); ++i)
            ByteOrder::putLE32(out, 0);
    }
    const auto width = static_cast<std::size_t>(side);
    const std::size_t stride = (width * bits + 31) / 32 * 4;
    for (std::int32_t y = 0; y < side; ++y) {
        Bytes row(stride, 0);
        for (std::size_t x = 0; x < width; ++x) {
            if (bits == 32 || bits == 24) {
                const std::size_t at = x * bits / 8;
                row[at] = static_cast<std::uint8_t>(colorBlue(colour));
                row[at + 1] = static_cast<std::uint8_t>(colorGreen(colour));
                row[at + 2] = static_cast<std::uint8_t>(colorRed(colour));
                if (bits == 32)
                    row[at + 3] = 255;
            } else {
                // Palette index 1 at every pixel.
                row[x * bits / 8] |= static_cast<std::uint8_t>(1u << (8 - bits - x * bits % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    if (withMask)
        out.insert(out.end(), (width + 31) / 32 * 4 * width, 0);
    return out;
}

// The bitmap of an icon file's entry of side x side at `bits` a pixel: its colour table (at 8
// bits and less), each pixel's value as value(x, y) gives it with y from the top (a palette index,
// or the pixel itself, 0xAARRGGBB at 32 bits, 5-5-5 at 16), and an AND bitmap whose set bits are
// the pixels transparent(x, y) names.
template <typename Value, typename Transparent>
Bytes iconBitmapOf(std::int32_t side, std::uint16_t bits, const std::vector<Color>& palette, Value&& value,
                   Transparent&& transparent)
{
    Bytes out = iconBitmapHeader(side, bits, static_cast<std::uint32_t>(palette.size()));
    for (const Color c : palette)
        ByteOrder::putLE32(out, c);
    const auto width = static_cast<std::size_t>(side);
    const auto bottomUp = [&](std::int32_t stored) { return side - 1 - stored; };
    for (std::int32_t stored = 0; stored < side; ++stored) {
        Bytes row((width * bits + 31) / 32 * 4, 0);
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t v = value(static_cast<std::int32_t>(x), bottomUp(stored));
            if (bits < 8)
                row[x * bits / 8] |= static_cast<std::uint8_t>(v << (8 - bits - x * bits % 8));
            else
                for (std::size_t i = 0; i < bits / 8u; ++i)
                    row[x * bits / 8 + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (std::int32_t stored = 0; stored < side; ++stored) {
        Bytes row((width + 31) / 32 * 4, 0);
        for (std::size_t x = 0; x < width; ++x)
            if (transparent(static_cast<std::int32_t>(x), bottomUp(stored)))
                row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// An ICO file of the given images in this order; each entry's own width and height bytes say
// `side` (0 for 256), and its bit count that of a bitmap's header (32 for a PNG).
struct IconImage {
    std::uint32_t side;
    Bytes bytes;
};

inline Bytes ico(const std::vector<IconImage>& images, std::uint16_t type = 1)
{
    Bytes out;
    ByteOrder::putLE16(out, 0);
    ByteOrder::putLE16(out, type);
    ByteOrder::putLE16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const IconImage& image : images) {
        out.push_back(static_cast<std::uint8_t>(image.side));
        out.push_back(static_cast<std::uint8_t>(image.side));
        out.insert(out.end(), {0, 0});
        ByteOrder::putLE16(out, 1);
        const bool bitmap = image.bytes.size() >= 16 && image.bytes[0] != 0x89;
        ByteOrder::putLE16(out, bitmap ? ByteOrder::getLE16(image.bytes, 14) : 32);
        ByteOrder::putLE32(out, static_cast<std::uint32_t>(image.bytes.size()));
        ByteOrder::putLE32(out, offset);
        offset += static_cast<std::uint32_t>(image.bytes.size());
    }
    for (const IconImage& image : images)
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    return out;
}

} // namespace PictureFiles
