#include "platform/pixels/PictureKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Each kind is known by its first bytes; text, and starts that only look alike, are none.
TEST(PictureKinds, EachKindIsKnownByItsFirstBytes)
{
    using namespace std::string_literals;
    const std::pair<std::string, const char*> cases[] = {
        {"\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, "png"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "jpeg"},
        {"\xFF\xD8 and no marker"s, "jpeg"},
        {"GIF89a\x10\0\x10\0"s, "gif"},
        {"GIF87a\x10\0\x10\0"s, "gif"},
        {"GIF89b\x10\0\x10\0"s, nullptr},
        {"GIF88a\x10\0\x10\0"s, nullptr},
        {"\x8AMNG\r\n\x1A\n\0\0\0\x1CMHDR"s, "mng"},
        {"BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s, "bmp"},
        {"BMP is a format"s, nullptr},
        {"\0\0\1\0\1\0\x10\x10"s, "ico"},
        {"\0\0\1\0\0\0"s, nullptr}, // a directory of no images
        {"\0\0\2\0\1\0"s, "cur"},
        {"icns\0\0\0\x08"s, "icns"},
        {"II*\0\x08\0\0\0"s, "tiff"},
        {"MM\0*\0\0\0\x08"s, "tiff"},
        {"RIFF\x1A\0\0\0WEBPVP8L"s, "webp"},
        {"RIFF\x1A\0\0\0WAVEfmt "s, nullptr},
        {"\0\0\0\x1C"
         "ftypheicXXXX"s,
         "heif"},
        {"\0\0\0\x1C"
         "ftypavifXXXX"s,
         "avif"},
        {"\0\0\0\x1C"
         "ftypisom"s,
         nullptr}, // a video
        {"\0\0\0\x0CjP  \r\n\x87\n"s, "jp2"},
        {"8BPS\0\1"s, "psd"},
        {"<?xml version=\"1.0\"?>\n<!-- a drawing -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, "svg"},
        {"Notes about <svg> files"s, nullptr},
        {"P1\n2 2\n0110"s, "pbm"},
        {"P5 2 2 255\n"s, "pgm"},
        {"P6\n# made by hand\n1 1 255\n"s, "ppm"},
        {"P7\nWIDTH 1\n"s, nullptr},
        {"Pictures"s, nullptr},
        {"/* XPM */\nstatic char *x[] = {"s, "xpm"},
        {"#define x_width 8\n#define x_height 8\n"s, "xbm"},
        {"#define x_width 8\n#define x_height 8\nstatic unsigned short x_bits[] = {"s, "x10bm"},
        {"#define VERSION 2\n"s, nullptr},
        // A TGA's header: no colour map, true colour, 2 x 1 at 24 bits; colour-mapped at 8 bits;
        // run-length coded grey. A header of no TGA image type, or of a depth its type does not
        // have, is none.
        {"\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0"s, "tga"},
        {"\0\1\1\0\0\2\0\x18\0\0\0\0\2\0\1\0\x08\0"s, "tga"},
        {"\0\0\x0B\0\0\0\0\0\0\0\0\0\2\0\1\0\x08\x20"s, "tga"},
        {"\0\0\4\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0"s, nullptr},
        {"\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x07\0"s, nullptr},
        {"plain words"s, nullptr},
        {""s, nullptr},
    };
    for (const auto& [bytes, format] : cases) {
        SCOPED_TRACE(format ? format : "none");
        const PictureKinds::Kind* kind = PictureKinds::kindOf(bytesOf(bytes));
        ASSERT_EQ(kind != nullptr, format != nullptr) << bytes;
        if (kind) {
            EXPECT_EQ(kind->format, format);
        }
    }
}

} // namespace
