#include "platform/pixels/JpegCodec.h"
#include "support/JpegFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace JpegFiles;

const char* name(Jpeg::Failure f)
{
    switch (f) {
    case Jpeg::Failure::None:
        return "read";
    case Jpeg::Failure::Damaged:
        return "damaged";
    case Jpeg::Failure::TooLarge:
        return "too large";
    case Jpeg::Failure::OutOfMemory:
        return "out of memory";
    case Jpeg::Failure::Unsupported:
        return "unsupported";
    }
    return "?";
}

// A picture of four 16 x 16 squares, red, green, blue and white, which JPEG keeps nearly exact.
Bytes squares(const Options& options)
{
    return encode(32, 32, options, [](std::uint32_t y, Color* row) {
        for (std::uint32_t x = 0; x < 32; ++x)
            row[x] = y < 16 ? (x < 16 ? 0xFF0000 : 0x00FF00) : (x < 16 ? 0x0000FF : 0xFFFFFF);
    });
}

bool near(Color a, Color b, int tolerance)
{
    return std::abs(colorRed(a) - colorRed(b)) <= tolerance && std::abs(colorGreen(a) - colorGreen(b)) <= tolerance &&
           std::abs(colorBlue(a) - colorBlue(b)) <= tolerance;
}

// Every form of image decodes to its colours, as 0x00RRGGBB pixels without a mask.
TEST(JpegCodec, EachFormDecodesToItsColours)
{
    const struct {
        const char* what;
        Options options;
    } forms[] = {
        {"baseline, chroma halved", {}},
        {"baseline, full chroma", {.subsampled = false}},
        {"progressive", {.progressive = true}},
        {"arithmetic-coded", {.arithmetic = true}},
        {"progressive and arithmetic-coded", {.progressive = true, .arithmetic = true}},
        {"grey", {.colours = Colours::Grey}},
        {"CMYK with Adobe's inverted inks", {.colours = Colours::Cmyk}},
        {"CMYK without Adobe's marker", {.colours = Colours::Cmyk, .adobe = false}},
        {"a scan for every coefficient of a grey image",
         {.progressive = true, .colours = Colours::Grey, .scanPerCoefficient = true}},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        const auto decoded = Jpeg::decode(squares(form.options));
        ASSERT_TRUE(decoded) << name(decoded.why());
        const PicturePtr& picture = *decoded;
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width(), 32);
        ASSERT_EQ(picture->height(), 32);
        EXPECT_EQ(picture->mask(), nullptr);
        const Color colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        const Color greys[4] = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}; // a grey image keeps the green
        for (int square = 0; square < 4; ++square) {
            const Color pixel = picture->pixel(8 + 16 * (square % 2), 8 + 16 * (square / 2));
            EXPECT_EQ(pixel >> 24, 0u);
            const Color want = form.options.colours == Colours::Grey ? greys[square] : colours[square];
            EXPECT_TRUE(near(pixel, want, 8)) << std::hex << pixel << " in square " << square;
        }
    }
}

// Anything short of a whole image is refused: data cut anywhere, a missing end marker, bytes
// that libjpeg warns about, a header declaring a size its data cannot fill. Bytes after the
// end marker are another program's and do not count.
TEST(JpegCodec, DamagedImagesAreRefused)
{
    const Bytes baseline = noise(64, 64);
    const Bytes progressive = noise(64, 64, {.progressive = true});
    const auto withoutEnd = [](Bytes b) {
        b.resize(b.size() - 2);
        return b;
    };
    const auto withAfter = [](Bytes b, const Bytes& appended) {
        b.insert(b.end(), appended.begin(), appended.end());
        return b;
    };
    const struct {
        const char* what;
        Bytes bytes;
        Jpeg::Failure failure;
    } cases[] = {
        {"whole", baseline, Jpeg::Failure::None},
        {"whole, another program's bytes after it", withAfter(baseline, {'E', 'X', 'T', 'R', 'A'}),
         Jpeg::Failure::None},
        {"cut in its header", Bytes(baseline.begin(), baseline.begin() + 100), Jpeg::Failure::Damaged},
        {"cut after its scan header", cutAfterScanHeader(baseline), Jpeg::Failure::Damaged},
        {"cut in half", Bytes(baseline.begin(), baseline.begin() + static_cast<std::ptrdiff_t>(baseline.size() / 2)),
         Jpeg::Failure::Damaged},
        {"without its end marker", withoutEnd(baseline), Jpeg::Failure::Damaged},
        {"progressive, cut in its fourth scan",
         Bytes(progressive.begin(),
               progressive.begin() + static_cast<std::ptrdiff_t>(scanHeaders(progressive)[3] + 40)),
         Jpeg::Failure::Damaged},
        {"progressive, without its end marker", withoutEnd(progressive), Jpeg::Failure::Damaged},
        {"stray bytes between its tables and its scan",
         [&] {
             Bytes b = baseline;
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(markerAt(b, 0xDA)), {1, 2, 3});
             return b;
         }(),
         Jpeg::Failure::Damaged},
        {"declaring 8192 square", declaring(baseline, 0xC0, 8192, 8192), Jpeg::Failure::Damaged},
        {"progressive, declaring 8192 square, cut after its scan header",
         cutAfterScanHeader(declaring(progressive, 0xC2, 8192, 8192)), Jpeg::Failure::Damaged},
        {"declaring 8193 wide", declaring(baseline, 0xC0, 8193, 64), Jpeg::Failure::TooLarge},
        {"declaring no height", declaring(baseline, 0xC0, 64, 0), Jpeg::Failure::Damaged},
        {"a scan for every coefficient of a colour image",
         flat(16, 16, 0x808080, {.progressive = true, .subsampled = false, .scanPerCoefficient = true}),
         Jpeg::Failure::Unsupported},
        {"no JPEG", Bytes{'J', 'F', 'I', 'F'}, Jpeg::Failure::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = Jpeg::decode(c.bytes);
        const Jpeg::Failure failure = decoded ? Jpeg::Failure::None : decoded.why();
        EXPECT_STREQ(name(failure), name(c.failure));
        EXPECT_EQ(decoded && *decoded != nullptr, c.failure == Jpeg::Failure::None);
    }
}

// The largest side asked for is kept before the pixels are made.
TEST(JpegCodec, ASideLargerThanAskedIsRefused)
{
    const Bytes bytes = flat(40, 20, 0x808080);
    const auto tooLarge = Jpeg::decode(bytes, 39);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.why(), Jpeg::Failure::TooLarge);
    EXPECT_TRUE(Jpeg::decode(bytes, 40));
}

} // namespace
