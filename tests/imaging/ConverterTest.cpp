/*
 * Checks how Converter turns a picture into a mask: white reached from the border turns
 * transparent, other pixels turn opaque, and a band next to the white or the border may take a
 * grey. The expected results come from three sources: masks drawn by hand in a parameter table,
 * properties such as symmetry under transposition, and a second implementation,
 * ReferenceConverter, run on random pictures. Pictures are built from character art, go through
 * mask() to the converter, and come back as art or grey strings for comparison. The reference
 * computes its shift, fill map and band in that order before it converts a pixel, since the
 * conversion reads all three.
 */
#include "imaging/Converter.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using PixelArt::Art;
using PixelArt::art;
using PixelArt::greys;
using PixelArt::picture;
using Type = Converter::ConverterType;

// In the expected masks below, '.' is transparent white, '#' opaque black and '5' the edge
// grey 128 (the default legend's grey for 5).

namespace {

const Type AllTypes[] = {Type::flat, Type::edgeBlend, Type::grayScaleEdgeBlend};

// Builds a new Converter for each call, so no result depends on an earlier one. The default
// transparency of 50 gives a shift of zero, which leaves the edge greys as they are.
PicturePtr mask(Type type, const PicturePtr& pic, bool fill, std::int32_t depth, double transparency = 50)
{
    Converter converter;
    return converter.createMask(type, pic, fill, depth, transparency);
}

// The mask computation written out pixel by pixel with checked access, the passes always run
// to the full depth: an independent check of the converter's row-wise implementation.
class ReferenceConverter {
public:
    // Needs a picture of at least 1 x 1, because the corner and border seeds are read without a
    // size check. Every member is set again on each call, so one object can serve several calls.
    PicturePtr createMask(Type type, const Picture& pic, bool fill, std::int32_t depth, double transparency)
    {
        // Maps transparency 0..100 to a shift of -255..255 with 50 in the middle: 60 gives (120 -
        // 100) / 100 * 255 = 51.
        delta = static_cast<std::int32_t>(std::lround(((transparency * 2.0 - 100.0) / 100.0) * 255.0));
        // The flood works on a copy, because the seeds, the edges and the final colours are still
        // read from the untouched source.
        fillMap = pic.clone();
        const int w = pic.width(), h = pic.height();
        // Left and right columns first, then top and bottom rows. Any white area that touches the
        // border has a seed there and turns black in the copy, so the white left in fillMap is
        // exactly the enclosed white.
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1})
                if (pic.pixel(x, y) == White)
                    fillMap->floodFill(x, y, Black);
        for (int x = 0; x < w; ++x)
            for (int y : {0, h - 1})
                if (pic.pixel(x, y) == White)
                    fillMap->floodFill(x, y, Black);
        // convertPixel takes a non-null band as the sign that depth is 2 or more, so one left from
        // an earlier call would be used wrongly at depth 0 or 1.
        band.reset();
        // The first pass reads the source and the loop adds depth - 1 more: depth 3 means one
        // source pass and two growing passes. Depths of 1 and below, negative ones included, skip
        // this and test the source directly.
        if (depth >= 2) {
            band = bandPass(pic, false, fill);
            for (int pass = 2; pass <= depth; ++pass)
                band = bandPass(*band, true, fill);
        }
        auto out = Picture::create(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                out->setPixel(x, y, convertPixel(type, pic, x, y, fill));
        return out;
    }

private:
    // True for outside white, which the flood turned black, and for every pixel that was not white
    // to begin with. It is false for enclosed white alone.
    bool notFill(int x, int y) const { return fillMap->pixel(x, y) != White; }

    // Tells whether a pixel lies on the picture's border or has a neighbour that satisfies hit.
    // The border test comes first, so hit is called only with coordinates inside the picture; a
    // picture one pixel wide or high consists of edges alone.
    template <typename Hit>
    static bool edge(const Picture& p, int x, int y, Hit hit)
    {
        if (x - 1 < 0 || x + 1 >= p.width() || y - 1 < 0 || y + 1 >= p.height())
            return true;
        // All eight neighbours count, diagonals too, whereas the flood does not pass through a
        // corner.
        const int d[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}, {-1, 1}, {1, 0}, {-1, 0}};
        for (const auto& o : d)
            if (hit(x + o[0], y + o[1]))
                return true;
        return false;
    }

    // With fill on, enclosed white is no reason for an edge. In CornerTouch the pixel (1, 1) has
    // white only at (2, 2), which is enclosed: it is an edge with fill off and an inner pixel with
    // fill on.
    bool sourceEdge(const Picture& p, int x, int y, bool fill) const
    {
        return edge(p, x, y, [&](int nx, int ny) { return p.pixel(nx, ny) == White && (!fill || notFill(nx, ny)); });
    }

    // Makes a map in three colours: White for outside white, 0xFF0000 for the band, Black for the
    // rest. With previous false, in is the source picture; with previous true it is the map of the
    // pass before. The result is a new picture, so a pass never reads its own output and the band
    // advances by at most one pixel at a time.
    PicturePtr bandPass(const Picture& in, bool previous, bool fill) const
    {
        auto out = Picture::create(in.width(), in.height());
        for (int x = 0; x < in.width(); ++x)
            for (int y = 0; y < in.height(); ++y) {
                // Enclosed white enters the first map as Black whatever fill says; the band around
                // a hole with fill off comes from sourceEdge. A red source pixel is not mistaken
                // for the band, since this pass only asks whether the source is White.
                Color c;
                if (!previous)
                    c = in.pixel(x, y) == White ? (notFill(x, y) ? White : Black)
                                                : (sourceEdge(in, x, y, fill) ? 0xFF0000 : Black);
                else
                    c = in.pixel(x, y) == White ? White
                        : edge(in, x, y,
                               [&](int nx, int ny) {
                                   // A later pass may mark hole pixels red as well. With fill on,
                                   // notFill keeps those from spreading the band further, so it
                                   // cannot cross a hole and come out on the other side.
                                   const Color m = in.pixel(nx, ny);
                                   return (m == White || m == 0xFF0000) && (!fill || notFill(nx, ny));
                               })
                            ? 0xFF0000
                            : Black;
                out->setPixel(x, y, c);
            }
        return out;
    }

    // Clamping keeps the result a valid grey: 100 with a shift of -128 would be -28 and becomes 0.
    int shift(int v) const { return delta == 0 ? v : std::clamp(v + delta, 0, 255); }

    // The order of the tests matters. Source white is settled first, so whatever the band holds
    // over a hole has no effect, and flat returns before any grey is computed, so transparency
    // does not touch it.
    Color convertPixel(Type type, const Picture& pic, int x, int y, bool fill) const
    {
        const Color s = pic.pixel(x, y);
        if (s == White)
            return fill && !notFill(x, y) ? Black : White;
        const bool isEdge = band ? band->pixel(x, y) == 0xFF0000 : sourceEdge(pic, x, y, fill);
        if (type == Type::flat || !isEdge)
            return Black;
        if (type == Type::edgeBlend)
            return grey(shift(128));
        // Lightness is the mean of the largest and smallest channel, rounded: rgb(255, 255, 254)
        // gives 254.5 and so 255, 0x00FF00 gives 127.5 and so 128.
        const int r = colorRed(s), g = colorGreen(s), b = colorBlue(s);
        const double l = (std::max({r, g, b}) + std::min({r, g, b})) / 2.0;
        return grey(shift(static_cast<int>(std::lround(l))));
    }

    PicturePtr fillMap;
    // Null when depth is below 2; edges are then taken from the source picture.
    PicturePtr band;
    std::int32_t delta = 0;
};

// A 13 x 13 black square on white with a one-pixel enclosed white hole in its centre.
const Art HoleSquare = {
    ".............", //
    ".###########.", //
    ".###########.", //
    ".###########.", //
    ".###########.", //
    ".###########.", //
    ".#####.#####.", //
    ".###########.", //
    ".###########.", //
    ".###########.", //
    ".###########.", //
    ".###########.", //
    ".............", //
};

// The white at the centre meets the outside white only at a corner: it is enclosed.
const Art CornerTouch = {
    "###..", //
    "###..", //
    "##.##", //
    "#####", //
    "#####", //
};

// Pictures without any white.
const Art NoWhiteWide = {"######", "######", "######"};
const Art NoWhiteTall = {"###", "###", "###", "###", "###", "###"};
const Art NoWhiteFive = {"######", "######", "######", "######", "######"};

struct MaskCase {
    std::string name;
    // Not owned. It points at one of the constants above, which live as long as the program.
    const Art* source;
    Type type;
    bool fill;
    std::vector<std::int32_t> depths; // all give the same mask
    Art expected;
};

// GoogleTest prints the parameter through this operator, so a failure shows the case name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const MaskCase& c)
{
    return os << c.name;
}

class ConverterMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ConverterMasks, GiveTheExpectedMask)
{
    const MaskCase& c = GetParam();
    for (const std::int32_t depth : c.depths) {
        auto m = mask(c.type, picture(*c.source), c.fill, depth);
        // The next line dereferences the mask, so a null result has to end the test here.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(art(*m), c.expected) << "depth " << depth;
    }
}

// The hole sits at column 6 of HoleSquare. With fill off at depth 3 the outer band covers columns
// 1 to 3 and the hole's band columns 3 to 5; they meet, no inner pixel is left, and depths 4 and
// 100 give the same mask. The closing lambda turns each name into part of the test name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ConverterMasks,
    ::testing::Values(
        MaskCase{"FlatHoleFillOff", &HoleSquare, Type::flat, false, {0, 1, 2, 3}, HoleSquare},
        MaskCase{"FlatHoleFillOn",
                 &HoleSquare,
                 Type::flat,
                 true,
                 {0, 1, 2, 3},
                 {".............", ".###########.", ".###########.", ".###########.", ".###########.", ".###########.",
                  ".###########.", ".###########.", ".###########.", ".###########.", ".###########.", ".###########.",
                  "............."}},
        // Fill off: the hole is transparent and gets a band of its own.
        MaskCase{"EdgeHoleFillOffDepth1",
                 &HoleSquare,
                 Type::edgeBlend,
                 false,
                 {-3, 0, 1},
                 {".............", ".55555555555.", ".5#########5.", ".5#########5.", ".5#########5.", ".5###555###5.",
                  ".5###5.5###5.", ".5###555###5.", ".5#########5.", ".5#########5.", ".5#########5.", ".55555555555.",
                  "............."}},
        MaskCase{"EdgeHoleFillOffDepth2",
                 &HoleSquare,
                 Type::edgeBlend,
                 false,
                 {2},
                 {".............", ".55555555555.", ".55555555555.", ".55#######55.", ".55#55555#55.", ".55#55555#55.",
                  ".55#55.55#55.", ".55#55555#55.", ".55#55555#55.", ".55#######55.", ".55555555555.", ".55555555555.",
                  "............."}},
        MaskCase{"EdgeHoleFillOffDepth3",
                 &HoleSquare,
                 Type::edgeBlend,
                 false,
                 {3, 4, 100},
                 {".............", ".55555555555.", ".55555555555.", ".55555555555.", ".55555555555.", ".55555555555.",
                  ".55555.55555.", ".55555555555.", ".55555555555.", ".55555555555.", ".55555555555.", ".55555555555.",
                  "............."}},
        // Fill on: the hole is opaque and makes no band.
        MaskCase{"EdgeHoleFillOnDepth1",
                 &HoleSquare,
                 Type::edgeBlend,
                 true,
                 {0, 1},
                 {".............", ".55555555555.", ".5#########5.", ".5#########5.", ".5#########5.", ".5#########5.",
                  ".5#########5.", ".5#########5.", ".5#########5.", ".5#########5.", ".5#########5.", ".55555555555.",
                  "............."}},
        MaskCase{"EdgeHoleFillOnDepth2",
                 &HoleSquare,
                 Type::edgeBlend,
                 true,
                 {2},
                 {".............", ".55555555555.", ".55555555555.", ".55#######55.", ".55#######55.", ".55#######55.",
                  ".55#######55.", ".55#######55.", ".55#######55.", ".55#######55.", ".55555555555.", ".55555555555.",
                  "............."}},
        MaskCase{"EdgeHoleFillOnDepth3",
                 &HoleSquare,
                 Type::edgeBlend,
                 true,
                 {3},
                 {".............", ".55555555555.", ".55555555555.", ".55555555555.", ".555#####555.", ".555#####555.",
                  ".555#####555.", ".555#####555.", ".555#####555.", ".55555555555.", ".55555555555.", ".55555555555.",
                  "............."}},
        MaskCase{
            "FlatCornerFillOff", &CornerTouch, Type::flat, false, {1}, {"###..", "###..", "##.##", "#####", "#####"}},
        MaskCase{
            "FlatCornerFillOn", &CornerTouch, Type::flat, true, {1}, {"###..", "###..", "#####", "#####", "#####"}},
        // A diagonal white neighbour makes an edge; with fill on only white that reaches the
        // border does.
        MaskCase{"EdgeCornerFillOff",
                 &CornerTouch,
                 Type::edgeBlend,
                 false,
                 {0, 1},
                 {"555..", "555..", "55.55", "55555", "55555"}},
        MaskCase{"EdgeCornerFillOn",
                 &CornerTouch,
                 Type::edgeBlend,
                 true,
                 {0, 1},
                 {"555..", "5#5..", "5##55", "5###5", "55555"}},
        // No white at all: a frame along the border, as wide as the depth.
        MaskCase{"NoWhiteWide", &NoWhiteWide, Type::edgeBlend, false, {1}, {"555555", "5####5", "555555"}},
        MaskCase{"NoWhiteTall", &NoWhiteTall, Type::edgeBlend, true, {1}, {"555", "5#5", "5#5", "5#5", "5#5", "555"}},
        MaskCase{"NoWhiteDepth2",
                 &NoWhiteFive,
                 Type::edgeBlend,
                 false,
                 {2},
                 {"555555", "555555", "55##55", "555555", "555555"}},
        MaskCase{"NoWhiteFlat", &NoWhiteTall, Type::flat, false, {0, 3}, {"###", "###", "###", "###", "###", "###"}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST(Converter, GrayscaleEdgeUsesEachPixelsLightness)
{
    // Edge pixels carry their own lightness (here the digit greys), inner pixels are opaque.
    auto pic = picture({
        ".....", //
        ".357.", //
        ".2#9.", //
        ".111.", //
        ".....", //
    });
    // The centre has no white among its eight neighbours and takes the inner branch, while every
    // digit touches white. Transparency 50 shifts nothing, so the digits come back unchanged.
    EXPECT_EQ(art(*mask(Type::grayScaleEdgeBlend, pic, false, 1)), (Art{
                                                                       ".....", //
                                                                       ".357.", //
                                                                       ".2#9.", //
                                                                       ".111.", //
                                                                       ".....", //
                                                                   }));
    // A lightness of a whole number and a half rounds away from zero: pure red is 127.5 -> 128.
    auto red = picture({"r"});
    // A single pixel is on the border, which makes it an edge without any white nearby.
    EXPECT_EQ(mask(Type::grayScaleEdgeBlend, red, false, 1)->pixel(0, 0), grey(128));
}

TEST(Converter, TransparencyShiftsTheEdgeGreys)
{
    // Two border pixels of lightness 200 and 100.
    auto pic = Picture::create(2, 1);
    pic->setPixel(0, 0, grey(200));
    pic->setPixel(1, 0, grey(100));
    // Expected greys after shift and clamp. For 25 the shift is -128: 128 becomes 0, 200 becomes
    // 72, and 100 would be -28 and becomes 0.
    struct Row {
        double transparency;
        int edgeGrey;    // edge blend: 128 shifted
        int light, dark; // grayscale edge blend: 200 and 100 shifted
    };
    // The shift is ((t * 2 - 100) / 100) * 255, rounded half away from zero:
    // 0 -> -255, 25 -> -127.5 -> -128, 50 -> 0, 55 -> 25.5 -> 26, 57 -> 35.7 -> 36,
    // 75 -> 127.5 -> 128, 100 -> 255; the greys clamp to 0..255.
    const Row rows[] = {
        {0, 0, 0, 0},        {25, 0, 72, 0},      {50, 128, 200, 100},  {55, 154, 226, 126},
        {57, 164, 236, 136}, {75, 255, 255, 228}, {100, 255, 255, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.transparency);
        auto edge = mask(Type::edgeBlend, pic, true, 1, r.transparency);
        EXPECT_EQ(edge->pixel(0, 0), grey(r.edgeGrey));
        EXPECT_EQ(edge->pixel(1, 0), grey(r.edgeGrey));
        auto gray = mask(Type::grayScaleEdgeBlend, pic, true, 1, r.transparency);
        EXPECT_EQ(gray->pixel(0, 0), grey(r.light));
        EXPECT_EQ(gray->pixel(1, 0), grey(r.dark));
        // Flat has no edge greys, so the mask stays black at every transparency.
        EXPECT_EQ(*mask(Type::flat, pic, true, 1, r.transparency), Picture(2, 1, Black));
    }
}

TEST(Converter, OnePixelAndAllWhitePictures)
{
    for (const Type type : AllTypes)
        for (const bool fill : {false, true})
            for (const std::int32_t depth : {0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << int(type) << fill << depth);
                // White on the border is reached by the flood and is therefore not enclosed: it
                // stays transparent even with fill on.
                EXPECT_EQ(art(*mask(type, picture({"."}), fill, depth)), Art{"."});
                EXPECT_EQ(art(*mask(type, picture({"...", "...", "..."}), fill, depth)), (Art{"...", "...", "..."}));
                // The digit 3 stands for grey 77. The lone pixel is a border pixel in every pass,
                // so the expected value is the same for all depths.
                const Color expected = type == Type::flat ? Black : grey(type == Type::edgeBlend ? 128 : 77);
                EXPECT_EQ(mask(type, picture({"3"}), fill, depth)->pixel(0, 0), expected);
            }
}

TEST(Converter, InvalidTypeEmptyAndMissingPictures)
{
    auto pic = picture({"#.", ".#"});
    // One converter serves all calls here, unlike in mask(), so that the valid call after the two
    // refused ones would show any state they left behind.
    Converter converter;
    EXPECT_EQ(converter.createMask(static_cast<Type>(3), pic, true, 2, 50), nullptr);
    EXPECT_EQ(converter.createMask(static_cast<Type>(-1), pic, false, 1, 50), nullptr);
    // The converter still works afterwards.
    EXPECT_EQ(art(*converter.createMask(Type::flat, pic, false, 1, 50)), (Art{"#.", ".#"}));
    // A picture without pixels has no mask rather than reads outside it.
    EXPECT_EQ(converter.createMask(Type::edgeBlend, Picture::create(0, 4), true, 3, 50), nullptr);
    EXPECT_EQ(converter.createMask(Type::grayScaleEdgeBlend, Picture::create(4, 0), false, 1, 50), nullptr);
    // A missing picture is reported by an exception, while an empty picture or an unknown type
    // gives a null mask.
    EXPECT_THROW(converter.createMask(Type::flat, nullptr, false, 1, 50), std::invalid_argument);
}

TEST(Converter, NonSquarePicturesAreTheTransposeOfEachOther)
{
    // Seeds along all four borders over their full lengths, whatever the proportions.
    const Art wide = {
        "..........", //
        ".###.####.", //
        ".#.#.#..#.", //
        ".###.####.", //
    };
    // Ten rows of four blanks, sized beforehand because the loop assigns single characters by
    // index. The rows of wide must all have the same length.
    Art tall(wide[0].size(), std::string(wide.size(), ' '));
    for (std::size_t y = 0; y < wide.size(); ++y)
        for (std::size_t x = 0; x < wide[0].size(); ++x)
            tall[x][y] = wide[y][x];
    for (const Type type : AllTypes)
        for (const bool fill : {false, true})
            for (const std::int32_t depth : {1, 2}) {
                const Art a = greys(*mask(type, picture(wide), fill, depth));
                const Art b = greys(*mask(type, picture(tall), fill, depth));
                // greys uses three characters per pixel, of which the first two are compared:
                // pixel 4 of a row is at characters 12 and 13. Pixel (x, y) of one mask must equal
                // (y, x) of the other.
                for (std::size_t y = 0; y < wide.size(); ++y)
                    for (std::size_t x = 0; x < wide[0].size(); ++x)
                        ASSERT_EQ(a[y].substr(x * 3, 2), b[x].substr(y * 3, 2)) << x << "," << y;
            }
    // The enclosed holes stay opaque with fill on; the right-hand one is 2 pixels wide.
    EXPECT_EQ(art(*mask(Type::flat, picture(wide), true, 1)), (Art{
                                                                  "..........", //
                                                                  ".###.####.", //
                                                                  ".###.####.", //
                                                                  ".###.####.", //
                                                              }));
}

// Random pictures of many shapes, with enough white to make enclosed areas, against the
// pixel-by-pixel reference, for every type, fill setting and depth.
TEST(Converter, MatchesThePixelByPixelReference)
{
    // The seed is fixed and the output of mt19937 is laid down by the standard, so a failure comes
    // back with the same pictures. Taking the remainder avoids the standard distributions, whose
    // results differ between libraries.
    std::mt19937 rng(12345);
    // Three entries in eight are white. rgb(255, 255, 254) is almost white but must count as
    // opaque, and 0xFF0000 is also the reference's band colour, which must not be confused with a
    // source pixel.
    const Color palette[] = {White, White, White, Black, grey(77), 0xFF0000, rgb(255, 255, 254), 0x00FF00};
    // At 1 x 1, 1 x 7, 7 x 1 and 2 x 2 every pixel is on the border; 3 x 3 has a single inner
    // pixel.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1},   {2, 2},   {3, 3},
                                         {5, 9}, {9, 5}, {12, 12}, {16, 11}, {20, 20}};
    for (const auto& [w, h] : sizes)
        for (int round = 0; round < 3; ++round) {
            auto pic = Picture::create(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pic->setPixel(x, y, palette[rng() % std::size(palette)]);
            for (const Type type : AllTypes)
                for (const bool fill : {false, true})
                    for (const std::int32_t depth : {-1, 0, 1, 2, 3, 4, 7})
                        for (const double transparency : {0.0, 50.0, 57.0}) {
                            ReferenceConverter ref;
                            auto expected = ref.createMask(type, *pic, fill, depth, transparency);
                            auto actual = mask(type, pic, fill, depth, transparency);
                            ASSERT_EQ(greys(*actual), greys(*expected))
                                << w << "x" << h << " type " << int(type) << " fill " << fill << " depth " << depth
                                << " transparency " << transparency;
                        }
        }
}

TEST(Converter, HugeDepthEndsAndEqualsTheFullBand)
{
    // A damaged document may carry any depth: the band stops growing long before.
    std::mt19937 rng(7);
    auto pic = Picture::create(14, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x)
            pic->setPixel(x, y, rng() % 2 ? White : Black);
    for (const bool fill : {false, true}) {
        ReferenceConverter ref;
        // The reference runs every pass, so it gets a depth it can finish: 169, one more than the
        // picture's 168 pixels. The converter gets the largest int32 value and has to stop by
        // itself.
        auto expected = ref.createMask(Type::edgeBlend, *pic, fill, 14 * 12 + 1, 50);
        auto actual = mask(Type::edgeBlend, pic, fill, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(greys(*actual), greys(*expected));
    }
    // Without white the band grows from the border alone. After 100 passes it covers rows 0 to 99
    // from the top and 100 to 199 from the bottom, so the whole mask is edge grey.
    auto big = Picture::create(300, 200, Black);
    auto all = mask(Type::edgeBlend, big, true, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(*all, Picture(300, 200, grey(128)));
}

} // namespace
