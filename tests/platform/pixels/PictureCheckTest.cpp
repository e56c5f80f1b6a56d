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
        {"X10 bitmap, its data in 16-bit words", "xbm",
         text("#define p_width 16\n#define p_height 1\nstatic unsigned short p_bits[] = { 0xffff };"),
         Verdict::Damaged},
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
    const Bytes pixmap = ppm(64, 64);
    const struct {
        const char* what;
        const char* format;
        Bytes bytes;
        std::size_t start;
        bool told;
    } cases[] = {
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

} // namespace
