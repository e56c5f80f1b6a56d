#include "platform/pixels/PictureCheck.h"
#include "support/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace {

using namespace PictureFiles;
using PictureCheck::Verdict;

constexpr std::uint32_t MaxSide = 8192;

const char* name(Verdict v)
{
    switch (v) {
    case Verdict::Unknown:
        return "unknown";
    case Verdict::Whole:
        return "whole";
    case Verdict::TooLarge:
        return "too large";
    case Verdict::Damaged:
        return "damaged";
    }
    return "?";
}

struct Case {
    const char* what;
    const char* format;
    Bytes bytes;
    Verdict verdict;
};

void expectVerdicts(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(name(PictureCheck::check(c.format, c.bytes, MaxSide)), name(c.verdict));
    }
}

Bytes withRows(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression, Bytes rows)
{
    return bmpFile(width, height, bits, compression, {0, 0xFF0000}, rows);
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A BMP's data must fill every row its header declares, to the last pixel of the last row;
// a side beyond the largest, as a negative height too, is too large whatever follows.
TEST(PictureCheck, BmpDataMustFillItsRows)
{
    const Bytes whole = bmp(5, 3, 0xFF0000); // rows of 15 bytes padded to 16
    expectVerdicts({
        {"whole", "bmp", whole, Verdict::Whole},
        {"the last row without its padding", "bmp", cut(whole, whole.size() - 1), Verdict::Whole},
        {"the last pixel cut", "bmp", cut(whole, whole.size() - 2), Verdict::Damaged},
        {"top-down rows", "bmp", bmp(5, -3, 0xFF0000), Verdict::Whole},
        {"no rows at all", "bmp", cut(whole, 54), Verdict::Damaged},
        {"8192 square, one row", "bmp", bmpFile(8192, 8192, 24, 0, {}, rows24(8192, 1, 0)), Verdict::Damaged},
        {"100000 square", "bmp", bmpFile(100000, 100000, 24, 0, {}, rows24(4, 1, 0)), Verdict::TooLarge},
        {"a height of -2^31", "bmp", bmpFile(16, INT32_MIN, 24, 0, {}, rows24(16, 1, 0)), Verdict::TooLarge},
        {"no width", "bmp", bmpFile(0, 3, 24, 0, {}, rows24(1, 3, 0)), Verdict::Damaged},
        {"the header cut", "bmp", cut(whole, 30), Verdict::Damaged},
        {"a compression it does not know", "bmp", withRows(4, 4, 24, 4, Bytes(64, 0)), Verdict::Unknown},
    });
}

// Run-length data, bottom-up or top-down, must reach the end of the last row, by its pixels or
// an end of line there, and code at least one pixel; lines ended early and moves are allowed.
TEST(PictureCheck, BmpRunLengthsMustReachTheEndAndCodeAPixel)
{
    const Bytes endOfLine = {0, 0}, endOfBitmap = {0, 1};
    const Bytes row = {255, 1, 45, 1}; // 300 pixels
    const Bytes halfRow = {150, 1};
    const Bytes rows = runLengthRows(300, 4);
    const auto rle8 = [&](std::int32_t height, const Bytes& data) { return withRows(300, height, 8, 1, data); };
    const Bytes fourBitRows = joined({{255, 0x11, 45, 0x11}, endOfLine, {255, 0x11, 45, 0x11}, endOfBitmap});
    expectVerdicts({
        {"whole", "bmp", rle8(4, rows), Verdict::Whole},
        {"top-down, whole", "bmp", rle8(-4, rows), Verdict::Whole},
        {"4 bits a pixel, whole", "bmp", withRows(300, 2, 4, 2, fourBitRows), Verdict::Whole},
        {"the last row ended by the end of the bitmap", "bmp",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, row, endOfBitmap})), Verdict::Whole},
        {"the last row half, ended by an end of line", "bmp",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, halfRow, endOfLine, endOfBitmap})),
         Verdict::Whole},
        {"whole without the end of the bitmap", "bmp",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, row})), Verdict::Whole},
        {"a pixel, then ends of lines", "bmp",
         rle8(4, joined({{1, 1}, endOfLine, endOfLine, endOfLine, endOfLine, endOfBitmap})), Verdict::Whole},
        {"a move down, then the last row", "bmp", rle8(4, joined({row, endOfLine, {0, 2, 0, 2}, row, endOfBitmap})),
         Verdict::Whole},
        {"ended at once", "bmp", rle8(4, endOfBitmap), Verdict::Damaged},
        {"top-down, ended at once", "bmp", rle8(-4, endOfBitmap), Verdict::Damaged},
        {"8192 square, ended at once", "bmp", withRows(8192, 8192, 8, 1, endOfBitmap), Verdict::Damaged},
        {"top-down, 8192 square, ended at once", "bmp", withRows(8192, -8192, 8, 1, endOfBitmap), Verdict::Damaged},
        {"4 bits, top-down, 8192 square, ended at once", "bmp", withRows(8192, -8192, 4, 2, endOfBitmap),
         Verdict::Damaged},
        {"ended at the start of its last row", "bmp", rle8(4, runLengthRows(300, 3)), Verdict::Damaged},
        {"the last row half, then the end of the bitmap", "bmp",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, halfRow, endOfBitmap})), Verdict::Damaged},
        {"a move to the last row, then the end of the bitmap", "bmp",
         rle8(4, joined({row, endOfLine, {0, 2, 0, 2}, endOfBitmap})), Verdict::Damaged},
        {"the data cut", "bmp", cut(rle8(4, rows), 54 + 8 + 12), Verdict::Damaged},
        {"only ends of lines", "bmp", rle8(4, joined({endOfLine, endOfLine, endOfLine, endOfLine, endOfBitmap})),
         Verdict::Damaged},
        {"8192 square of only ends of lines", "bmp",
         withRows(8192, 8192, 8, 1,
                  [&] {
                      Bytes data;
                      for (int y = 0; y < 8192; ++y)
                          data.insert(data.end(), endOfLine.begin(), endOfLine.end());
                      return joined({data, endOfBitmap});
                  }()),
         Verdict::Damaged},
        {"only a move past the end", "bmp", rle8(4, {0, 2, 0, 4}), Verdict::Damaged},
    });
}

// The first frame's LZW data must code every pixel of the frame; a frame or screen beyond the
// largest side is too large.
TEST(PictureCheck, GifFrameDataMustCodeEveryPixel)
{
    const Bytes whole = gif(20, 10, 200);
    expectVerdicts({
        {"whole", "gif", whole, Verdict::Whole},
        {"one pixel short", "gif", gif(20, 10, 199), Verdict::Damaged},
        {"the data cut", "gif", cut(whole, whole.size() / 2), Verdict::Damaged},
        {"cut after its frame's data", "gif", cut(whole, whole.size() - 2), Verdict::Whole},
        {"8192 square with one pixel", "gif", gif(8192, 8192, 1), Verdict::Damaged},
        {"a frame at an offset on a larger screen", "gif",
         [] {
             Bytes b = gif(20, 10, 200, 64, 64);
             b[20] = 10; // the frame's left
             b[22] = 20; // and top
             return b;
         }(),
         Verdict::Whole},
        {"a frame of no pixels on a screen of 8192", "gif", gif(0, 0, 0, 8192, 8192), Verdict::Damaged},
        {"a frame of no height", "gif", gif(20, 0, 0, 64, 64), Verdict::Damaged},
        {"compressed, its table grown and cleared", "gif", gifOfOneColour(1000, 1000), Verdict::Whole},
        {"compressed, cut", "gif", cut(gifOfOneColour(1000, 1000), 1000), Verdict::Damaged},
        {"a screen of 9000", "gif", gif(10, 10, 100, 9000, 9000), Verdict::TooLarge},
        {"a frame of 9000", "gif", gif(9000, 1, 1), Verdict::TooLarge},
        {"the header alone", "gif", cut(whole, 13), Verdict::Damaged},
    });
}

// The samples of a portable map, binary or text, must fill its size; so must an X pixmap's rows
// and an X bitmap's bytes.
TEST(PictureCheck, TextAndPortableFormatsMustFillTheirSize)
{
    const Bytes p6 = ppm(4, 3);
    expectVerdicts({
        {"binary pixel map, whole", "ppm", p6, Verdict::Whole},
        {"binary pixel map, a byte short", "ppm", cut(p6, p6.size() - 1), Verdict::Damaged},
        {"binary pixel map, 100000 square", "ppm", text("P6 100000 100000 255\n"), Verdict::TooLarge},
        {"16-bit grey map, half its data", "pgm", text("P5 2 2 65535\n\1\2\3\4"), Verdict::Damaged},
        {"bitmap, rows of a byte", "pbm", text("P4\n9 2\n\xff\x80\xff\x80"), Verdict::Whole},
        {"text grey map, whole", "pgm", text("P2 2 2 255\n0 1 2 3"), Verdict::Whole},
        {"text grey map, cut", "pgm", text("P2 2 2 255\n0 1 2"), Verdict::Damaged},
        {"text bitmap without spaces", "pbm", text("P1 2 2\n0110"), Verdict::Whole},
        {"no height", "ppm", text("P6 4\n"), Verdict::Damaged},
        {"X pixmap, whole", "xpm", text(xpm(3, 2)), Verdict::Whole},
        {"X pixmap of 300 rows, all but one cut", "xpm", text(xpm(300, 300).substr(0, 400)), Verdict::Damaged},
        {"X pixmap, 100000 square", "xpm", text("/* XPM */\nstatic char *p[] = {\n\"100000 100000 1 1\",\n"),
         Verdict::TooLarge},
        {"X bitmap, whole", "xbm", text(xbm(9, 2)), Verdict::Whole},
        {"X bitmap, a byte short", "xbm", text(xbm(9, 2, 3)), Verdict::Damaged},
        {"X bitmap, no data", "xbm", text("#define picture_width 8\n#define picture_height 8\n"), Verdict::Damaged},
        {"X bitmap, 100000 wide", "xbm", text(xbm(100000, 1, 0)), Verdict::TooLarge},
        // Read line by line once, not searched again from every name.
        {"X bitmap, a line of a million names before its own", "xbm",
         text("#define p_height 1\n" +
              [] {
                  std::string names;
                  for (int i = 0; i < 1'000'000; ++i)
                      names += "x_width ";
                  return names;
              }() +
              "\n#define p_width 8\nstatic char p_bits[] = { 0xff };"),
         Verdict::Whole},
        {"a format not checked here", "tiff", text("II*\0"), Verdict::Unknown},
    });
}

// The start of a file and its size give the verdict that the whole file gives where the header
// and the size tell it, and nothing where the data beyond the start must be read.
TEST(PictureCheck, TheStartOfAFileAndItsSizeTellWhatTheWholeDoes)
{
    const Bytes bitmap = bmp(300, 200, 0xFF0000);
    const Bytes pixmap = ppm(64, 64);
    const struct {
        const char* what;
        const char* format;
        Bytes bytes;
        std::size_t start;
        bool told;
    } cases[] = {
        {"BMP", "bmp", bitmap, 64, true},
        {"BMP, its last pixel cut", "bmp", cut(bitmap, bitmap.size() - 2), 64, true},
        {"BMP, 8192 square, one row", "bmp", bmpFile(8192, 8192, 24, 0, {}, rows24(8192, 1, 0)), 64, true},
        {"BMP, run lengths", "bmp", withRows(300, 4, 8, 1, runLengthRows(300, 4)), 64, false},
        {"binary pixel map", "ppm", pixmap, 30, true},
        {"binary pixel map, a byte short", "ppm", cut(pixmap, pixmap.size() - 1), 30, true},
        {"binary pixel map, its header beyond the start", "ppm", pixmap, 4, false},
        {"text grey map", "pgm", text("P2 2 2 255\n0 1 2 3"), 12, true},
        {"text grey map, cut", "pgm", text("P2 2 2 255\n0 1 2"), 12, true},
        {"X pixmap", "xpm", text(xpm(20, 10)), 60, true},
        {"X pixmap, its last row cut", "xpm", text(xpm(20, 10).substr(0, xpm(20, 10).size() - 12)), 60, true},
        {"GIF", "gif", gif(20, 10, 200), 30, false},
        {"X bitmap", "xbm", text(xbm(9, 2)), 30, false},
        {"the whole file as its start", "gif", gif(20, 10, 200), 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t start = std::min(c.start, c.bytes.size());
        const std::optional<Verdict> told = PictureCheck::checkStart(c.format, std::span(c.bytes).first(start),
                                                                     c.bytes.size(), MaxSide);
        ASSERT_EQ(told.has_value(), c.told);
        if (told) {
            EXPECT_STREQ(name(*told), name(PictureCheck::check(c.format, c.bytes, MaxSide)));
        }
    }
}

// A plain bitmap whose digits run together gets a space after each digit of its raster, its
// header and comments as they were; any other file, and one whose digits stand apart, nothing.
TEST(PictureCheck, APlainBitmapsDigitsAreSetApart)
{
    const auto separated = [](const std::string& file) -> std::optional<std::string> {
        const auto out = PictureCheck::separatedPlainBitmap(text(file));
        if (!out)
            return std::nullopt;
        return std::string(out->begin(), out->end());
    };
    EXPECT_EQ(separated("P1\n# made\n4 2\n0110\n1001\n"), "P1\n# made\n4 2\n0 1 1 0 \n1 0 0 1 \n");
    EXPECT_EQ(separated("P1 4 1\n# 12 34\n0110"), "P1 4 1\n# 12 34\n0 1 1 0 ");
    EXPECT_EQ(separated("P1 2 2\n0 1\n1 0\n"), std::nullopt);
    EXPECT_EQ(separated("P4\n9 2\n\xff\x80\xff\x80"), std::nullopt);
    EXPECT_EQ(separated("P1 2"), std::nullopt);
}

// The bitmap of an icon file's entry must hold its colour rows and, below 32 bits a pixel, its
// AND bitmap.
TEST(PictureCheck, AnIconBitmapMustHoldItsRowsAndMask)
{
    const struct {
        const char* what;
        Bytes image;
        Verdict verdict;
    } cases[] = {
        {"4 bits, whole", iconBitmap(16, 4, 0xFF0000), Verdict::Whole},
        {"4 bits, the mask cut", cut(iconBitmap(16, 4, 0xFF0000), 40 + 64 + 128 + 60), Verdict::Damaged},
        {"32 bits without a mask", iconBitmap(16, 32, 0xFF0000, false), Verdict::Whole},
        {"32 bits, a colour row cut", cut(iconBitmap(16, 32, 0xFF0000, false), 40 + 16 * 64 - 4), Verdict::Damaged},
        {"9000 wide",
         [] {
             Bytes b = iconBitmap(1, 32, 0);
             b[4] = 0x28, b[5] = 0x23; // 9000
             return b;
         }(),
         Verdict::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(name(PictureCheck::checkIconBitmap(c.image, MaxSide)), name(c.verdict));
    }
}

} // namespace
