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

Bytes without(Bytes bytes, std::size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

Bytes cutInHalf(const Bytes& bytes, bool endMarkerPutBack)
{
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    if (endMarkerPutBack)
        cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

Bytes inserted(Bytes bytes, std::size_t at, const Bytes& what)
{
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
    return bytes;
}

struct Case {
    const char* what;
    Bytes bytes;
    Jpeg::Failure failure;
};

void expectFailures(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = Jpeg::decode(c.bytes);
        const Jpeg::Failure failure = decoded ? Jpeg::Failure::None : decoded.why();
        EXPECT_STREQ(name(failure), name(c.failure));
        EXPECT_EQ(decoded && *decoded != nullptr, c.failure == Jpeg::Failure::None);
    }
}

// A whole image is read as the other readers read it: bytes that libjpeg skips before a marker
// cost no pixel, nor does a missing end marker after all of the image's data; an
// arithmetic-coded image may leave out the zeros that end its data, a flat one nearly all of
// it; bytes after the end marker are another program's.
TEST(JpegCodec, WholeImagesAreRead)
{
    const Bytes baseline = noise(64, 64);
    const Bytes progressive = noise(64, 64, {.progressive = true});
    const Bytes arithmetic = gradient(64, 64, {.arithmetic = true});
    const Bytes stray = {1, 2, 3};
    expectFailures({
        {"whole", baseline, Jpeg::Failure::None},
        {"another program's bytes after it",
         [&] {
             Bytes b = baseline;
             b.insert(b.end(), {'E', 'X', 'T', 'R', 'A'});
             return b;
         }(),
         Jpeg::Failure::None},
        {"stray bytes before its end marker", inserted(baseline, baseline.size() - 2, stray), Jpeg::Failure::None},
        {"stray bytes before its frame header", inserted(baseline, markerAt(baseline, 0xC0), stray),
         Jpeg::Failure::None},
        {"stray bytes between its tables and its scan", inserted(baseline, markerAt(baseline, 0xDA), stray),
         Jpeg::Failure::None},
        {"progressive, stray bytes between two scans", inserted(progressive, scanHeaders(progressive)[4], stray),
         Jpeg::Failure::None},
        {"arithmetic-coded, stray bytes before its end marker", inserted(arithmetic, arithmetic.size() - 2, stray),
         Jpeg::Failure::None},
        {"without its end marker", without(baseline, 2), Jpeg::Failure::None},
        {"without the last byte of its end marker", without(baseline, 1), Jpeg::Failure::None},
        {"progressive, without its end marker", without(progressive, 2), Jpeg::Failure::None},
        {"arithmetic-coded, without its end marker", without(arithmetic, 2), Jpeg::Failure::None},
        {"arithmetic-coded and progressive, without its end marker",
         without(gradient(64, 64, {.progressive = true, .arithmetic = true}), 2), Jpeg::Failure::None},
        {"arithmetic-coded, flat: its data ends in the first row",
         flat(1024, 1024, 0x808080, {.subsampled = false, .arithmetic = true}), Jpeg::Failure::None},
    });
}

// Anything short of a whole image is refused: data cut anywhere, an end marker put back after
// data cut short, a file without its end marker that ends between two scans, bytes that
// libjpeg warns about, a header declaring a size its data cannot fill. An arithmetic-coded
// scan whose data runs out is refused as soon as it does, however few its bytes.
TEST(JpegCodec, DamagedImagesAreRefused)
{
    const Bytes baseline = noise(64, 64);
    const Bytes progressive = noise(64, 64, {.progressive = true});
    const Bytes arithmetic = gradient(256, 256, {.arithmetic = true});
    expectFailures({
        {"cut in its header", Bytes(baseline.begin(), baseline.begin() + 100), Jpeg::Failure::Damaged},
        {"cut in its scan header",
         Bytes(baseline.begin(), baseline.begin() + static_cast<std::ptrdiff_t>(markerAt(baseline, 0xDA) + 8)),
         Jpeg::Failure::Damaged},
        {"cut after its scan header", cutAfterScanHeader(baseline), Jpeg::Failure::Damaged},
        {"cut in half", cutInHalf(baseline, false), Jpeg::Failure::Damaged},
        {"cut in half, its end marker put back", cutInHalf(baseline, true), Jpeg::Failure::Damaged},
        {"progressive, cut in its fourth scan",
         Bytes(progressive.begin(),
               progressive.begin() + static_cast<std::ptrdiff_t>(scanHeaders(progressive)[3] + 40)),
         Jpeg::Failure::Damaged},
        {"progressive, cut before its last scan",
         Bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(scanHeaders(progressive).back())),
         Jpeg::Failure::Damaged},
        {"arithmetic-coded, cut in half, its end marker put back", cutInHalf(arithmetic, true), Jpeg::Failure::Damaged},
        {"arithmetic-coded, cut in half", cutInHalf(arithmetic, false), Jpeg::Failure::Damaged},
        // A refinement scan codes a bit a block at a fixed probability, which a flat image's
        // data leaves out whole, so that a cut there cannot be told; its first scan can.
        {"arithmetic-coded and progressive, cut in its first scan, its end marker put back",
         [] {
             Bytes b = gradient(256, 256, {.progressive = true, .arithmetic = true});
             const std::vector<std::size_t> scans = scanHeaders(b);
             b.resize((scans[0] + scans[1]) / 2);
             b.insert(b.end(), {0xFF, 0xD9});
             return b;
         }(),
         Jpeg::Failure::Damaged},
        {"arithmetic-coded with restarts, cut in half, its end marker put back",
         cutInHalf(gradient(256, 256, {.arithmetic = true, .restartRows = 1}), true), Jpeg::Failure::Damaged},
        {"arithmetic-coded, 64 square declaring 8192 square",
         declaring(gradient(64, 64, {.arithmetic = true}), 0xC9, 8192, 8192), Jpeg::Failure::Damaged},
        {"declaring 8192 square", declaring(baseline, 0xC0, 8192, 8192), Jpeg::Failure::Damaged},
        {"progressive, declaring 8192 square, cut after its scan header",
         cutAfterScanHeader(declaring(progressive, 0xC2, 8192, 8192)), Jpeg::Failure::Damaged},
        {"declaring 8193 wide", declaring(baseline, 0xC0, 8193, 64), Jpeg::Failure::TooLarge},
        {"declaring no height", declaring(baseline, 0xC0, 64, 0), Jpeg::Failure::Damaged},
        {"a scan for every coefficient of a colour image",
         flat(16, 16, 0x808080, {.progressive = true, .subsampled = false, .scanPerCoefficient = true}),
         Jpeg::Failure::Unsupported},
        {"no JPEG", Bytes{'J', 'F', 'I', 'F'}, Jpeg::Failure::Damaged},
        // A marker where the data should have restart marker 0, as libjpeg warns.
        {"a restart marker out of place",
         [] {
             Bytes b = noise(64, 64, {.restartRows = 1});
             // Within the image data 0xFF is followed by 0 or a restart marker's code.
             for (std::size_t p = markerAt(b, 0xDA); p + 1 < b.size(); ++p)
                 if (b[p] == 0xFF && b[p + 1] == 0xD0) {
                     b[p + 1] = 0xD3;
                     break;
                 }
             return b;
         }(),
         Jpeg::Failure::Damaged},
    });
}

// A sequential scan's header whose spectral selection or successive approximation is not 0, 63
// and 0, as phones and cameras write it: libjpeg warns, takes the scan as the whole of each block,
// and loses nothing, so the picture reads with the pixels of the file before the change.
TEST(JpegCodec, ASequentialScanHeadersOddParametersCostNoPixel)
{
    const Bytes baseline = noise(64, 64);
    const auto untouched = Jpeg::decode(baseline);
    ASSERT_TRUE(untouched);
    // After the scan header's marker, length and component count: each component's selector and
    // tables, then Ss, Se and Ah/Al.
    const auto withParameter = [&](std::size_t which, std::uint8_t value) {
        Bytes b = baseline;
        const std::size_t scan = markerAt(b, 0xDA);
        b[scan + 5 + 2 * std::size_t{b[scan + 4]} + which] = value;
        return b;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"Se 0", withParameter(1, 0)},
        {"Ss 1", withParameter(0, 1)},
        {"Ah and Al 1", withParameter(2, 0x11)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto decoded = Jpeg::decode(bytes);
        ASSERT_TRUE(decoded) << name(decoded.why());
        EXPECT_TRUE(**decoded == **untouched);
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
