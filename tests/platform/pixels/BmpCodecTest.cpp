#include "platform/pixels/BmpCodec.h"
#include "support/PictureFiles.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <tuple>

namespace {

using namespace PictureFiles;

const char* name(Bmp::Failure f)
{
    switch (f) {
    case Bmp::Failure::None:
        return "read";
    case Bmp::Failure::Damaged:
        return "damaged";
    case Bmp::Failure::TooLarge:
        return "too large";
    case Bmp::Failure::Unsupported:
        return "unsupported";
    case Bmp::Failure::OutOfMemory:
        return "out of memory";
    }
    return "?";
}

Result<PicturePtr, Bmp::Failure> decode(const Bytes& bytes, Transparency transparency = Transparency::Mask)
{
    return Bmp::decode(Bmp::sourceOf(bytes), Png::MaxDecodeSide, transparency);
}

const char* verdict(const Bytes& bytes)
{
    const auto decoded = decode(bytes);
    return name(decoded ? Bmp::Failure::None : decoded.why());
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Palette: 0 red, 1 green, 2 blue, 3 black.
const std::vector<Color> Palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
const PixelArt::Legend Colours = {{'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}, {'#', 0x000000}, {'.', White}};

struct Verdicts {
    const char* what;
    Bytes bytes;
    const char* verdict;
};

void expectVerdicts(const std::vector<Verdicts>& cases)
{
    for (const Verdicts& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(verdict(c.bytes), c.verdict);
    }
}

// A BMP's data must fill every row its header declares, to the last pixel of the last row; a
// side beyond the largest, as a negative height too, is too large whatever follows; a kind not
// decoded here says so.
TEST(BmpCodec, DataMustFillItsRows)
{
    const Bytes whole = bmp(5, 3, 0xFF0000); // rows of 15 bytes padded to 16
    expectVerdicts({
        {"whole", whole, "read"},
        {"the last row without its padding", cut(whole, whole.size() - 1), "read"},
        {"the last pixel cut", cut(whole, whole.size() - 2), "damaged"},
        {"top-down rows", bmp(5, -3, 0xFF0000), "read"},
        {"no rows at all", cut(whole, 54), "damaged"},
        {"8192 square, one row", bmpFile(8192, 8192, 24, 0, {}, rows24(8192, 1, 0)), "damaged"},
        {"100000 square", bmpFile(100000, 100000, 24, 0, {}, rows24(4, 1, 0)), "too large"},
        {"a height of -2^31", bmpFile(16, INT32_MIN, 24, 0, {}, rows24(16, 1, 0)), "too large"},
        {"no width", bmpFile(0, 3, 24, 0, {}, rows24(1, 3, 0)), "damaged"},
        {"the header cut", cut(whole, 30), "damaged"},
        {"the colour table cut", cut(bmpFile(4, 1, 8, 0, std::vector<Color>(256, 0), Bytes(4, 0)), 14 + 40 + 100),
         "damaged"},
        {"JPEG inside", bmpFile(4, 4, 24, 4, {}, Bytes(64, 0)), "unsupported"},
        {"2 bits a pixel", bmpFile(4, 1, 2, 0, Palette, Bytes(4, 0)), "unsupported"},
        {"masks of four channels after a short header", bmpFile(4, 1, 32, 6, Palette, Bytes(16, 0)), "unsupported"},
        {"8-bit run lengths at 4 bits a pixel", bmpFile(4, 1, 4, 1, Palette, {4, 0, 0, 1}), "damaged"},
    });
}

// Run-length data, bottom-up or top-down, must reach the end of the last row, by its pixels or
// an end of line there, and code at least one pixel; lines ended early and moves are allowed.
TEST(BmpCodec, RunLengthsMustReachTheEndAndCodeAPixel)
{
    const Bytes endOfLine = {0, 0}, endOfBitmap = {0, 1};
    const Bytes row = {255, 1, 45, 1}; // 300 pixels
    const Bytes halfRow = {150, 1};
    const Bytes rows = runLengthRows(300, 4);
    const auto rle8 = [&](std::int32_t height, const Bytes& data) { return bmpFile(300, height, 8, 1, Palette, data); };
    const Bytes fourBitRows = joined({{255, 0x11, 45, 0x11}, endOfLine, {255, 0x11, 45, 0x11}, endOfBitmap});
    Bytes endsOfLines;
    for (int y = 0; y < 8192; ++y)
        endsOfLines.insert(endsOfLines.end(), endOfLine.begin(), endOfLine.end());
    expectVerdicts({
        {"whole", rle8(4, rows), "read"},
        {"top-down, whole", rle8(-4, rows), "read"},
        {"4 bits a pixel, whole", bmpFile(300, 2, 4, 2, Palette, fourBitRows), "read"},
        {"the last row ended by the end of the bitmap",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, row, endOfBitmap})), "read"},
        {"the last row half, ended by an end of line",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, halfRow, endOfLine, endOfBitmap})), "read"},
        {"whole without the end of the bitmap", rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, row})),
         "read"},
        {"a pixel, then ends of lines",
         rle8(4, joined({{1, 1}, endOfLine, endOfLine, endOfLine, endOfLine, endOfBitmap})), "read"},
        {"a move down, then the last row", rle8(4, joined({row, endOfLine, {0, 2, 0, 2}, row, endOfBitmap})), "read"},
        {"ended at once", rle8(4, endOfBitmap), "damaged"},
        {"top-down, ended at once", rle8(-4, endOfBitmap), "damaged"},
        {"8192 square, ended at once", bmpFile(8192, 8192, 8, 1, Palette, endOfBitmap), "damaged"},
        {"4 bits, top-down, 8192 square, ended at once", bmpFile(8192, -8192, 4, 2, Palette, endOfBitmap), "damaged"},
        {"ended at the start of its last row", rle8(4, runLengthRows(300, 3)), "damaged"},
        {"the last row half, then the end of the bitmap",
         rle8(4, joined({row, endOfLine, row, endOfLine, row, endOfLine, halfRow, endOfBitmap})), "damaged"},
        {"a move to the last row, then the end of the bitmap",
         rle8(4, joined({row, endOfLine, {0, 2, 0, 2}, endOfBitmap})), "damaged"},
        {"the data cut", cut(rle8(4, rows), 54 + 16 + 12), "damaged"},
        {"only ends of lines", rle8(4, joined({endOfLine, endOfLine, endOfLine, endOfLine, endOfBitmap})), "damaged"},
        {"8192 square of only ends of lines", bmpFile(8192, 8192, 8, 1, Palette, joined({endsOfLines, endOfBitmap})),
         "damaged"},
        {"only a move past the end", rle8(4, {0, 2, 0, 4}), "damaged"},
    });
}

// Pixels that run lengths skip (a line ended early, a move) are palette entry 0, and codes
// beyond the end of a row are dropped, at 8 and 4 bits a pixel, bottom-up and top-down alike.
TEST(BmpCodec, PixelsTheCodesSkipArePaletteEntryZero)
{
    const struct {
        const char* what;
        Bytes file;
        PixelArt::Art art;
    } cases[] = {
        // Bottom-up: the first row coded is the bottom one.
        {"8 bits: lines ended early, a move, a run past the end of a row",
         bmpFile(6, 3, 8, 1, Palette, {2, 1, 0, 0, 1, 2, 0, 2, 2, 1, 1, 3, 9, 2, 0, 1}),
         {"rrr#bb", "brrrrr", "ggrrrr"}},
        {"8 bits, top-down: indexes as they are, then the end of the bitmap on the last row",
         bmpFile(6, -2, 8, 1, Palette, {0, 3, 1, 2, 3, 0, 0, 0, 0, 6, 3, 3, 3, 3, 3, 3, 0, 1}),
         {"gb#rrr", "######"}},
        {"4 bits: runs of two indexes in turn, a line ended early",
         bmpFile(5, 2, 4, 2, Palette, {3, 0x12, 0, 0, 5, 0x33, 0, 1}),
         {"#####", "gbgrr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = decode(c.file);
        ASSERT_TRUE(decoded) << name(decoded.why());
        EXPECT_EQ(PixelArt::art(**decoded, Colours), c.art);
        EXPECT_EQ((*decoded)->mask(), nullptr);
    }
}

// A channel of any width is widened to 0..255 by repeating its bits: every level of 5 bits (as
// ImageMagick widens them: 31 is 255, 16 is 132, 3 is 24), of 6 bits, of 4 and of 10.
TEST(BmpCodec, ChannelsAreWidenedToTheFullRange)
{
    const auto widened = [](std::uint32_t v, int bits) {
        std::uint32_t out = 0;
        for (int shift = 8 - bits; shift > -bits; shift -= bits)
            out |= shift >= 0 ? v << shift : v >> -shift;
        return out & 0xFF;
    };
    EXPECT_EQ(widened(31, 5), 255u);
    EXPECT_EQ(widened(16, 5), 132u);
    EXPECT_EQ(widened(3, 5), 24u);
    EXPECT_EQ(widened(63, 6), 255u);
    EXPECT_EQ(widened(16, 6), 65u);
    const struct {
        const char* what;
        std::uint16_t bits;
        std::vector<std::uint32_t> masks; // empty: 5-5-5 without masks
        int levels;
    } cases[] = {
        {"5-5-5", 16, {}, 32},
        {"5-6-5", 16, {0xF800, 0x07E0, 0x001F}, 64},
        {"4-4-4", 16, {0x0F00, 0x00F0, 0x000F}, 16},
        {"10-10-10", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> masks = c.masks.empty() ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F}
                                                                 : c.masks;
        // Row y holds every level of channel y, from the top: red, green, blue.
        const auto value = [&](std::int32_t x, std::int32_t stored) {
            const std::uint32_t mask = masks[static_cast<std::size_t>(2 - stored)];
            const std::uint32_t level = static_cast<std::uint32_t>(x) %
                                        static_cast<std::uint32_t>((mask >> std::countr_zero(mask)) + 1);
            return level << std::countr_zero(mask);
        };
        const Bytes rows = packedRows(c.levels, 3, c.bits, value);
        const Bytes file = c.masks.empty() ? bmpFile(c.levels, 3, c.bits, 0, {}, rows)
                                           : bmpWithMasks(c.levels, 3, c.bits, c.masks, 40, rows);
        const auto decoded = decode(file);
        ASSERT_TRUE(decoded) << name(decoded.why());
        const Picture& picture = **decoded;
        for (std::int32_t x = 0; x < c.levels; ++x) {
            SCOPED_TRACE(x);
            // Channel i's level at x, widened.
            const auto w = [&](std::size_t i) {
                const int bits = std::popcount(masks[i]);
                return static_cast<int>(widened(static_cast<std::uint32_t>(x) % (1u << bits), bits));
            };
            EXPECT_EQ(picture.pixel(x, 0), rgb(w(0), 0, 0));
            EXPECT_EQ(picture.pixel(x, 1), rgb(0, w(1), 0));
            EXPECT_EQ(picture.pixel(x, 2), rgb(0, 0, w(2)));
        }
        EXPECT_EQ(picture.pixel(c.levels - 1, 1), 0x00FF00u);
    }
}

// A BMP's fourth byte is opacity only where a header of 56 bytes or more gives it a mask, all of
// it 0 (transparent) too; in any other BMP it is nothing. A palette index beyond the colour
// table is black.
TEST(BmpCodec, OpacityAndPalettesAreWhatTheHeaderSays)
{
    const Bytes pixels = packedRows(4, 1, 32, [](std::int32_t x, std::int32_t) {
        return std::array<std::uint32_t, 4>{0x80FF0000, 0x00FF0000, 0xFF00FF00,
                                            0x400000FF}[static_cast<std::size_t>(x)];
    });
    const std::vector<std::uint32_t> masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const auto opacity = [](const Picture& picture) {
        std::vector<int> out;
        for (std::int32_t x = 0; x < picture.width(); ++x)
            out.push_back(picture.mask() ? maskOpacity(picture.mask()->pixel(x, 0)) : 255);
        return out;
    };
    for (const auto& [what, file, expected] :
         {std::tuple{"no masks", bmpFile(4, 1, 32, 0, {}, pixels), std::vector<int>{255, 255, 255, 255}},
          {"masks without alpha", bmpWithMasks(4, 1, 32, masks, 40, pixels), std::vector<int>{255, 255, 255, 255}},
          {"an alpha mask", bmpWithMasks(4, 1, 32, masks, 124, pixels), std::vector<int>{128, 0, 255, 64}},
          {"an alpha mask, 56 bytes", bmpWithMasks(4, 1, 32, masks, 56, pixels), std::vector<int>{128, 0, 255, 64}}}) {
        SCOPED_TRACE(what);
        const auto decoded = decode(file);
        ASSERT_TRUE(decoded) << name(decoded.why());
        EXPECT_EQ(opacity(**decoded), expected);
        EXPECT_EQ((*decoded)->pixel(0, 0), 0xFF0000u);
        EXPECT_EQ((*decoded)->pixel(3, 0), 0x0000FFu);
    }
    // Flattened over white where asked.
    const auto flat = decode(bmpWithMasks(4, 1, 32, masks, 124, pixels), Transparency::OverWhite);
    ASSERT_TRUE(flat);
    EXPECT_EQ((*flat)->mask(), nullptr);
    EXPECT_EQ((*flat)->pixel(1, 0), White);
    EXPECT_EQ((*flat)->pixel(2, 0), 0x00FF00u);

    const auto indexes = decode(bmpFile(4, 1, 8, 0, {0x112233, 0x445566}, {0, 1, 5, 255}));
    ASSERT_TRUE(indexes);
    EXPECT_EQ(PixelArt::art(**indexes, {{'a', 0x112233}, {'b', 0x445566}, {'#', 0}}), PixelArt::Art{"ab##"});
}

Result<PicturePtr, Bmp::Failure> decodeIcon(const Bytes& image, Transparency transparency = Transparency::Mask)
{
    return Bmp::decodeIconImage(image, Png::MaxDecodeSide, transparency);
}

// An icon bitmap's AND bitmap makes its pixels transparent at every depth without opacity of its
// own; at 32 bits the alpha bytes do, or, when every one of them is 0, the AND bitmap, as
// Windows shows it. A 32-bit bitmap without either is opaque.
TEST(BmpCodec, AnIconsOpacityComesFromItsAlphaOrItsAndBitmap)
{
    const auto corner = [](std::int32_t x, std::int32_t y) { return x + y < 2; }; // the top-left three pixels
    const auto none = [](std::int32_t, std::int32_t) { return false; };
    const auto fourth = [](std::int32_t x, std::int32_t) { return x == 3; };
    const PixelArt::Art andArt = {"..##", ".###", "####", "####"};
    const struct {
        const char* what;
        Bytes image;
        PixelArt::Art opacity; // '#' opaque, '.' transparent, 'h' half
    } cases[] = {
        {"1 bit",
         iconBitmapOf(
             4, 1, {0, 0xFF0000}, [](auto, auto) { return 1u; }, corner),
         andArt},
        {"4 bits",
         iconBitmapOf(
             4, 4, Palette, [](auto, auto) { return 2u; }, corner),
         andArt},
        {"8 bits",
         iconBitmapOf(
             4, 8, Palette, [](auto, auto) { return 2u; }, corner),
         andArt},
        {"16 bits",
         iconBitmapOf(
             4, 16, {}, [](auto, auto) { return 0x7FFFu; }, corner),
         andArt},
        {"24 bits",
         iconBitmapOf(
             4, 24, {}, [](auto, auto) { return 0x336699u; }, corner),
         andArt},
        {"32 bits with alpha: the AND bitmap is passed over",
         iconBitmapOf(
             4, 32, {}, [](std::int32_t x, auto) { return x == 0 ? 0x80336699u : 0xFF336699u; }, corner),
         {"h###", "h###", "h###", "h###"}},
        {"32 bits, every alpha 0: the AND bitmap",
         iconBitmapOf(
             4, 32, {}, [](auto, auto) { return 0x336699u; }, corner),
         andArt},
        {"32 bits, every alpha 0, nothing in its AND bitmap",
         iconBitmapOf(
             4, 32, {}, [](auto, auto) { return 0x336699u; }, none),
         {"####", "####", "####", "####"}},
        {"32 bits, every alpha 0, without an AND bitmap",
         cut(iconBitmapOf(
                 4, 32, {}, [](auto, auto) { return 0x336699u; }, fourth),
             40 + 64),
         {"####", "####", "####", "####"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = decodeIcon(c.image);
        ASSERT_TRUE(decoded) << name(decoded.why());
        const Picture& picture = **decoded;
        PixelArt::Art opacity;
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            std::string row;
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                const int alpha = picture.mask() ? maskOpacity(picture.mask()->pixel(x, y)) : 255;
                row += alpha == 255 ? '#' : alpha == 0 ? '.' : 'h';
            }
            opacity.push_back(row);
        }
        EXPECT_EQ(opacity, c.opacity);
        EXPECT_EQ(picture.pixel(3, 3) >> 24, 0u);
    }
    const auto colours = decodeIcon(iconBitmapOf(
        4, 16, {}, [](auto, auto) { return 0x7FFFu; }, corner));
    ASSERT_TRUE(colours);
    EXPECT_EQ((*colours)->pixel(3, 3), White);
    // Flattened over white where asked: the transparent pixels white, the others as they are.
    const auto flat = decodeIcon(iconBitmapOf(
                                     4, 24, {}, [](auto, auto) { return 0x336699u; }, corner),
                                 Transparency::OverWhite);
    ASSERT_TRUE(flat);
    EXPECT_EQ((*flat)->mask(), nullptr);
    EXPECT_EQ((*flat)->pixel(0, 0), White);
    EXPECT_EQ((*flat)->pixel(3, 3), 0x336699u);
}

// An icon bitmap must hold its colour rows and, below 32 bits a pixel, its AND bitmap; the check
// tells, at any size, whether its bytes can fill the size its header declares.
TEST(BmpCodec, AnIconBitmapMustHoldItsRowsAndMask)
{
    const Bytes impossible = declaringSize(iconBitmap(1, 32, 0), 8000, 16000);
    Bytes tooLarge = declaringSize(iconBitmap(1, 32, 0, false), 8193, 2); // its one row whole
    tooLarge.resize(40 + 8193 * 4);
    const struct {
        const char* what;
        Bytes image;
        const char* decoded;
        const char* checked;
    } cases[] = {
        {"4 bits, whole", iconBitmap(16, 4, 0xFF0000), "read", "read"},
        {"4 bits, the mask cut", cut(iconBitmap(16, 4, 0xFF0000), 40 + 64 + 128 + 60), "damaged", "damaged"},
        {"32 bits without a mask", iconBitmap(16, 32, 0xFF0000, false), "read", "read"},
        {"32 bits, a colour row cut", cut(iconBitmap(16, 32, 0xFF0000, false), 40 + 16 * 64 - 4), "damaged", "damaged"},
        {"declaring 8000 square", impossible, "damaged", "damaged"},
        {"8193 wide", tooLarge, "too large", "read"},
        {"run lengths",
         [] {
             Bytes b = iconBitmap(16, 8, 0xFF0000);
             b[16] = 1;
             return b;
         }(),
         "unsupported", "unsupported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = decodeIcon(c.image);
        EXPECT_STREQ(name(decoded ? Bmp::Failure::None : decoded.why()), c.decoded);
        EXPECT_STREQ(name(Bmp::checkIconImage(c.image)), c.checked);
    }
}

// Every pixel, and every pixel of the mask, is one the file gives: decoded into pictures filled
// beforehand with two different colours, the two pictures are the same.
TEST(BmpCodec, EveryPixelIsWritten)
{
    const auto filled = [](Color colour) {
        return [colour](std::int32_t width, std::int32_t height) { return Picture::create(width, height, colour); };
    };
    const auto corner = [](std::int32_t x, std::int32_t y) { return x + y < 2; };
    const Bytes files[] = {
        bmpFile(6, 3, 8, 1, Palette, {2, 1, 0, 0, 1, 2, 0, 2, 2, 1, 1, 3, 9, 2, 0, 1}),
        bmpFile(5, 2, 4, 2, Palette, {3, 0x12, 0, 0, 5, 0x33, 0, 1}),
        bmp(5, -3, 0x336699),
        bmpWithMasks(3, 2, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124,
                     packedRows(3, 2, 32, [](std::int32_t x, std::int32_t) { return 0x40000000u * x + 0x123456; })),
        bmpFile(9, 2, 1, 0, Palette, Bytes(8, 0xA5)),
    };
    for (const Bytes& file : files) {
        const auto a = Bmp::decode(Bmp::sourceOf(file), 64, Transparency::Mask, filled(0x123456));
        const auto b = Bmp::decode(Bmp::sourceOf(file), 64, Transparency::Mask, filled(0xEDCBA9));
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(**a == **b) << PixelArt::art(**a, Colours).front();
    }
    for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const Bytes image = iconBitmapOf(
            5, bits, Palette, [](std::int32_t x, auto) { return x % 2u; }, corner);
        const auto a = Bmp::decodeIconImage(image, 64, Transparency::Mask, filled(0x123456));
        const auto b = Bmp::decodeIconImage(image, 64, Transparency::Mask, filled(0xEDCBA9));
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(**a == **b);
    }
}

// A BMP read from its file a band of rows at a time, its start alone in memory, is the BMP read
// whole; a file that cannot be read on is damaged.
TEST(BmpCodec, AFileIsReadABandOfRowsAtATime)
{
    const Bytes file = bmpFile(700, 500, 24, 0, {}, rows24(700, 500, 0x336699)); // 1 MB: two bands
    int reads = 0;
    // Reads the file's bytes where they lie before `end`.
    const auto readingTo = [&](std::uint64_t end) {
        return [&, end](std::uint64_t offset, std::span<std::uint8_t> into) {
            ++reads;
            if (offset >= end || into.size() > file.size() - offset)
                return false;
            std::memcpy(into.data(), file.data() + offset, into.size());
            return true;
        };
    };
    const auto banded = Bmp::decode({std::span(file).first(64), file.size(), readingTo(file.size())});
    ASSERT_TRUE(banded) << name(banded.why());
    EXPECT_TRUE(**banded == **decode(file));
    EXPECT_EQ(reads, 3); // the headers, then two bands
    const auto failed = Bmp::decode({std::span(file).first(64), file.size(), readingTo(1000)});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.why(), Bmp::Failure::Damaged);
}

} // namespace
