// The picture reader's pixels set beside independent readers: small BMP, ICO and cursor files of
// the kinds whose pixels other readers once got wrong (run lengths that skip pixels, channels of
// 5 and 6 bits, AND bitmaps at every depth), each read as the program reads a file and by
// ImageMagick and Pillow, every pixel compared. ImageMagick widens 5- and 6-bit channels as the
// program does; Pillow rounds them down, one step at most apart.
#include "files/IconTestSupport.h"
#include "imaging/Converter.h"
#include "platform/gui/PictureFile.h"
#include "support/PictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

namespace {

using namespace PictureFiles;

enum Reader : unsigned { ImageMagick = 1, Pillow = 2, Both = ImageMagick | Pillow };

// Straight RGBA, row after row.
struct Rgba {
    std::uint32_t width = 0, height = 0;
    Bytes pixels;
};

const char* const PillowScript = R"(import sys
from PIL import Image
image = Image.open(sys.argv[1])
image.load()
sys.stdout.write('%d %d\n' % image.size)
sys.stdout.flush()
sys.stdout.buffer.write(image.convert('RGBA').tobytes())
)";

// What a reader makes of a file: its first line the size, then the pixels.
std::optional<Rgba> parsed(const std::string& out)
{
    const std::size_t line = out.find('\n');
    Rgba rgba;
    if (line == std::string::npos || std::sscanf(out.c_str(), "%u %u", &rgba.width, &rgba.height) != 2)
        return std::nullopt;
    rgba.pixels.assign(out.begin() + static_cast<std::ptrdiff_t>(line + 1), out.end());
    if (rgba.pixels.size() != std::size_t{rgba.width} * rgba.height * 4)
        return std::nullopt;
    return rgba;
}

std::optional<Rgba> readWith(Reader reader, const IconTest::TempDir& dir, const std::string& path, int frame)
{
    int status = 0;
    std::string out;
    if (reader == ImageMagick) {
        const std::string image = IconTest::quoted(path + "[" + std::to_string(frame) + "]");
        out = IconTest::run("identify -format '%w %h\\n' " + image + " 2>/dev/null && convert " + image +
                                " -depth 8 RGBA:- 2>/dev/null",
                            &status);
    } else {
        IconTest::writeBytes(dir / "read.py", text(PillowScript));
        out = IconTest::run(std::string(IconTest::python()) + " " + IconTest::quoted(dir / "read.py") + " " +
                                IconTest::quoted(path) + " 2>/dev/null",
                            &status);
    }
    return status == 0 ? parsed(out) : std::nullopt;
}

// Where two decodes differ: the first pixel whose opacity differs, or whose colour differs by
// more than the tolerance where it is not transparent; empty where they agree.
std::string difference(const Rgba& ours, const Rgba& theirs, int tolerance)
{
    if (ours.width != theirs.width || ours.height != theirs.height)
        return "sizes " + std::to_string(ours.width) + "x" + std::to_string(ours.height) + " and " +
               std::to_string(theirs.width) + "x" + std::to_string(theirs.height);
    for (std::size_t i = 0; i < ours.pixels.size(); i += 4) {
        const auto channel = [&](const Rgba& rgba, std::size_t c) { return int{rgba.pixels[i + c]}; };
        bool same = channel(ours, 3) == channel(theirs, 3);
        for (std::size_t c = 0; c < 3 && same && channel(ours, 3) > 0; ++c)
            same = std::abs(channel(ours, c) - channel(theirs, c)) <= tolerance;
        if (!same) {
            std::ostringstream where;
            where << "pixel (" << i / 4 % ours.width << ", " << i / 4 / ours.width << "): ours";
            for (std::size_t c = 0; c < 4; ++c)
                where << ' ' << channel(ours, c);
            where << ", theirs";
            for (std::size_t c = 0; c < 4; ++c)
                where << ' ' << channel(theirs, c);
            return where.str();
        }
    }
    return {};
}

// An 8-colour palette: entry 0, the colour of skipped pixels, a blue grey of its own.
const std::vector<Color> Palette = {0x336699, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000};

// Every level of each 5- or 6-bit channel across a row of its own (red, green, blue from the
// top), and white last.
Bytes everyLevel(std::uint16_t bits, const std::vector<std::uint32_t>& masks, std::int32_t width)
{
    return packedRows(width, 3, bits, [&](std::int32_t x, std::int32_t stored) -> std::uint32_t {
        if (x == width - 1)
            return masks[0] | masks[1] | masks[2];
        const std::uint32_t mask = masks[static_cast<std::size_t>(2 - stored)];
        const int shift = std::countr_zero(mask);
        return (static_cast<std::uint32_t>(x) << shift) & mask;
    });
}

// Rows of the run-length codes the program once showed memory for: each codes `coded` pixels of
// a row of `width` and ends the line, the rest of the row skipped.
Bytes rowsEndedEarly(std::int32_t rows, std::uint8_t coded)
{
    Bytes out;
    for (std::int32_t y = 0; y < rows; ++y)
        out.insert(out.end(), {static_cast<std::uint8_t>(coded / 2), static_cast<std::uint8_t>(1 + y % 6),
                               static_cast<std::uint8_t>(coded - coded / 2), 7, 0, 0});
    out.insert(out.end(), {0, 1});
    return out;
}

// A round icon of side pixels: the pixels outside the circle transparent in its AND bitmap.
bool outsideCircle(std::int32_t side, std::int32_t x, std::int32_t y)
{
    const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
    return dx * dx + dy * dy > side * side / 4.0;
}

Bytes roundIcon(std::int32_t side, std::uint16_t bits)
{
    const auto value = [&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        switch (bits) {
        case 1:
            return static_cast<std::uint32_t>((x / 3 + y / 3) % 2);
        case 4:
        case 8:
            return static_cast<std::uint32_t>((x + y) % 8);
        case 16:
            return static_cast<std::uint32_t>((x % 32) << 10 | (y % 32) << 5 | ((x + y) % 32));
        default:
            return rgb(x * 5, y * 5, 100);
        }
    };
    return iconBitmapOf(side, bits,
                        bits <= 8 ? (bits == 1 ? std::vector<Color>{0, 0xFFFFFF} : Palette) : std::vector<Color>{},
                        value, [&](std::int32_t x, std::int32_t y) { return outsideCircle(side, x, y); });
}

// The 32-bit bitmap of roundIcon(side, 24): its colours, every alpha byte 0, and its AND bitmap.
Bytes roundIconWithoutAlpha(std::int32_t side)
{
    return iconBitmapOf(
        side, 32, {}, [](std::int32_t x, std::int32_t y) { return rgb(x * 5, y * 5, 100); },
        [&](std::int32_t x, std::int32_t y) { return outsideCircle(side, x, y); });
}

struct Fixture {
    const char* what;
    std::string name;
    Bytes file;
    unsigned readers = Both;
    int frame = 0; // of an icon file, for ImageMagick, which reads every image
    // What the readers are given in place of the file: the same pixels in a form they read as
    // the program reads the file.
    std::optional<Bytes> twin = std::nullopt;
};

std::vector<Fixture> fixtures()
{
    const std::vector<std::uint32_t> masks555 = {0x7C00, 0x03E0, 0x001F}, masks565 = {0xF800, 0x07E0, 0x001F};
    std::vector<Fixture> out = {
        {"run lengths: rows of 20 of 48 pixels, each line ended early", "rows-ended-early.bmp",
         bmpFile(48, 24, 8, 1, Palette, rowsEndedEarly(24, 20))},
        {"run lengths from the top row down, lines ended early", "top-down-rows-ended-early.bmp",
         bmpFile(48, -6, 8, 1, Palette, rowsEndedEarly(6, 20))},
        // Pillow reads a move's two bytes twice, and takes an end of line where a row is full,
        // or one at the start of a row, for none: the moves are set beside ImageMagick alone,
        // and the other rows end early and are never empty.
        {"run lengths: a move over rows and pixels", "move.bmp",
         bmpFile(12, 6, 8, 1, Palette,
                 {5, 2, 0, 2, 3, 2, 3, 3, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 12, 7, 0, 0, 0, 0, 12, 6, 0, 1}),
         ImageMagick},
        {"4-bit run lengths: runs of two indexes, lines ended early", "four-bits.bmp",
         bmpFile(9, 4, 4, 2, Palette, {5, 0x12, 0, 0, 3, 0x34, 0, 4, 0x56, 0x71, 0, 0, 1, 0x11, 0, 0, 9, 0x77, 0, 1})},
        {"4-bit run lengths: an odd count of indexes as they are, a move", "four-bits-move.bmp",
         bmpFile(7, 2, 4, 2, Palette, {0, 3, 0x56, 0x70, 0, 2, 1, 1, 3, 0x30, 0, 1}), ImageMagick},
        {"16 bits, 5-5-5: every level and white", "five-five-five.bmp",
         bmpFile(33, 3, 16, 0, {}, everyLevel(16, masks555, 33))},
        {"16 bits, 5-6-5: every level and white", "five-six-five.bmp",
         bmpWithMasks(65, 3, 16, masks565, 40, everyLevel(16, masks565, 65))},
        {"32 bits with an alpha mask", "alpha.bmp",
         bmpWithMasks(4, 2, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124,
                      packedRows(4, 2, 32,
                                 [](std::int32_t x, std::int32_t y) {
                                     return static_cast<std::uint32_t>(x * 0x40 + y * 0x20) << 24 | 0x336699;
                                 }))},
        // ImageMagick takes the fourth bytes for opacity; Pillow, as Qt, does not.
        {"32 bits, fourth bytes without a mask", "fourth-bytes.bmp",
         bmpFile(4, 1, 32, 0, {},
                 packedRows(4, 1, 32,
                            [](std::int32_t x, std::int32_t) {
                                return static_cast<std::uint32_t>(x * 0x40) << 24 | 0x336699;
                            })),
         Pillow},
        {"24 bits, top-down, rows padded", "top-down.bmp", bmp(5, -3, 0x336699)},
        {"1 bit", "one-bit.bmp", bmpFile(10, 2, 1, 0, {0xFF0000, 0x0000FF}, {0xA5, 0x80, 0, 0, 0x5A, 0x40, 0, 0})},
        {"4 bits", "four-bits-stored.bmp", bmpFile(3, 2, 4, 0, Palette, {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0})},
    };
    for (const std::uint16_t bits : {1, 4, 8, 24}) {
        const std::string name = "round-" + std::to_string(bits) + "-bits.ico";
        out.push_back({"an icon bitmap's AND bitmap", name, ico({{32, roundIcon(32, bits)}})});
    }
    out.push_back({"an icon of 16, 32 and 48 at 24 bits: its largest", "sixteen-to-forty-eight.ico",
                   ico({{16, roundIcon(16, 24)}, {32, roundIcon(32, 24)}, {48, roundIcon(48, 24)}}), Both, 2});
    // Pillow shows a cursor without its AND bitmap.
    out.push_back({"a cursor", "round.cur", ico({{32, roundIcon(32, 8)}}, 2), ImageMagick});
    out.push_back(
        {"an icon bitmap's alpha bytes, its AND bitmap passed over", "alpha.ico",
         ico({{8, iconBitmapOf(
                      8, 32, {}, [](std::int32_t x, std::int32_t y) { return (x * 32u) << 24 | rgb(y * 30, 0, 200); },
                      [](std::int32_t x, std::int32_t) { return x % 2 == 0; })}})});
    // ImageMagick refuses 16-bit icon bitmaps.
    out.push_back({"an icon bitmap of 16 bits", "round-16-bits.ico", ico({{32, roundIcon(32, 16)}}), Pillow});
    // Both take the alpha bytes, all 0, and show nothing; the program takes the AND bitmap, as
    // Windows does, as they take it at 24 bits.
    out.push_back({"an icon bitmap of 32 bits, every alpha 0", "no-alpha.ico", ico({{32, roundIconWithoutAlpha(32)}}),
                   Both, 0, ico({{32, roundIcon(32, 24)}})});
    return out;
}

// Each fixture, read as the program reads a file, is what ImageMagick and Pillow make of it (or
// of its twin), pixel for pixel.
TEST(PictureReadingBesideOtherReaders, EveryPixelIsWhatTheOtherReadersMake)
{
    REQUIRE_READERS("convert", "identify", "Pillow");
    const IconTest::TempDir dir;
    // One fixture; a failure ends it, not the others.
    const auto compare = [&](const Fixture& fixture) {
        SCOPED_TRACE(fixture.name + ": " + fixture.what);
        const std::string path = dir / fixture.name;
        IconTest::writeBytes(path, fixture.file);
        const auto read = openPictureFile(QString::fromStdString(path), Transparency::Mask);
        ASSERT_TRUE(read) << read.why().reason.toStdString();
        const Picture& picture = **read;
        const Rgba ours{static_cast<std::uint32_t>(picture.width()), static_cast<std::uint32_t>(picture.height()),
                        IconTest::rgbaOf(picture)};
        const std::string theirPath = fixture.twin ? dir / ("twin-" + fixture.name) : path;
        if (fixture.twin)
            IconTest::writeBytes(theirPath, *fixture.twin);
        for (const Reader reader : {ImageMagick, Pillow}) {
            if (!(fixture.readers & reader))
                continue;
            SCOPED_TRACE(reader == ImageMagick ? "ImageMagick" : "Pillow");
            const std::optional<Rgba> theirs = readWith(reader, dir, theirPath, fixture.frame);
            ASSERT_TRUE(theirs) << "the reader gave no picture";
            EXPECT_EQ(difference(ours, *theirs, reader == Pillow ? 1 : 0), "");
        }
    };
    for (const Fixture& fixture : fixtures())
        compare(fixture);
}

// A picture on white stored at 16 bits has white where it is white, so that the mask turns it
// transparent as it does the same picture at 24 bits.
TEST(PictureReadingBesideOtherReaders, WhiteAt16BitsIsWhite)
{
    const auto onWhite = [](std::int32_t x, std::int32_t y) { return x >= 2 && x < 6 && y >= 2 && y < 6; };
    const Bytes sixteen = bmpFile(8, 8, 16, 0, {}, packedRows(8, 8, 16, [&](std::int32_t x, std::int32_t y) {
                                      return onWhite(x, y) ? 0x7C00u : 0x7FFFu;
                                  }));
    Bytes rows;
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x) {
            const Bytes pixel = rows24(1, 1, onWhite(x, y) ? 0xFF0000 : White);
            rows.insert(rows.end(), pixel.begin(), pixel.begin() + 3);
        }
    const Bytes twentyFour = bmpFile(8, 8, 24, 0, {}, rows);
    const auto read = [](const Bytes& bytes) {
        const auto picture = readPicture(
            QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())), "x",
            Transparency::Mask);
        EXPECT_TRUE(picture);
        return picture.valueOr(nullptr);
    };
    const PicturePtr a = read(sixteen), b = read(twentyFour);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixel(0, 0), White);
    EXPECT_TRUE(*a == *b);
    Converter converter;
    const PicturePtr maskA = converter.createMask(Converter::ConverterType::flat, a, false, 1, 50);
    const PicturePtr maskB = converter.createMask(Converter::ConverterType::flat, b, false, 1, 50);
    ASSERT_TRUE(maskA && maskB);
    EXPECT_EQ(maskA->pixel(0, 0), White); // transparent
    EXPECT_TRUE(*maskA == *maskB);
}

} // namespace
