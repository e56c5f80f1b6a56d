/*
 * Checks how a picture is fitted into an icon of another size, from the arithmetic to the finished
 * pixels. The functions proportional and centred give the rectangle the picture will cover,
 * resizePicture gives the pixels on a white ground, and flattenOverWhite turns a mask into plain
 * colours. Before any of that, decide settles whether a picture is taken as it is, fitted, or put
 * to the user. The tests share no state: each builds its own small pictures or walks a table of
 * cases.
 */
#include "model/PictureFitting.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

using PixelArt::Art;
using PixelArt::art;
using PixelArt::picture;
using namespace PictureFitting;

namespace {

TEST(PictureFitting, PlacementsOfScaleAndCentreAndOfCentreAlone)
{
    struct Case {
        const char* what;
        bool scale;
        std::int32_t w, h, size;
        Placement expected;
    };
    // Expected values are x, y, width, height. Offsets are half the difference of the sides, with
    // halves rounded away from zero: (512 - 99) / 2 = 206.5 gives 207, and (512 - 601) / 2 = -44.5
    // gives -45. A scaled side never drops to zero: 8000 x 1 into 16 would be 0.002 high, so it is
    // kept at 1 and lands at y = 8, from 7.5.
    const Case cases[] = {
        {"wide picture into 512", true, 1024, 768, 512, {0, 64, 512, 384}},
        {"tall picture into 128", true, 256, 512, 128, {32, 0, 64, 128}},
        {"square picture fills the icon", true, 1000, 1000, 512, {0, 0, 512, 512}},
        {"49 x 49 fills all 512 columns", true, 49, 49, 512, {0, 0, 512, 512}},
        {"147 x 147 fills all 48 columns", true, 147, 147, 48, {0, 0, 48, 48}},
        {"a line keeps one pixel", true, 8000, 1, 16, {0, 8, 16, 1}},
        {"centre alone, smaller picture", false, 100, 50, 128, {14, 39, 100, 50}},
        {"centre alone, larger picture", false, 600, 600, 512, {-44, -44, 600, 600}},
        {"centre alone, odd difference rounds away from zero", false, 99, 601, 512, {207, -45, 99, 601}},
    };
    for (const Case& c : cases) {
        const Placement p = c.scale ? proportional(c.w, c.h, c.size, c.size) : centred(c.w, c.h, c.size, c.size);
        EXPECT_EQ(p, c.expected) << c.what << ": got " << p.x << "," << p.y << " " << p.width << "x" << p.height;
    }
}

TEST(PictureFitting, ScaledSquarePicturesLeaveNoSeam)
{
    // The source is all black and the ground white, so a single white pixel means that the drawn
    // area fell short of the icon. Sizes such as 49 into 512 have no exact ratio, where a
    // truncated product could end at 511 and leave one column uncovered.
    for (const auto& [source, size] : {std::pair{49, 512}, {147, 48}, {3, 256}, {500, 16}}) {
        const PicturePtr fitted = resizePicture(*Picture::create(source, source, Black), true, true, size, size);
        ASSERT_EQ(fitted->width(), size);
        ASSERT_EQ(fitted->height(), size);
        EXPECT_EQ(PixelArt::count(*fitted, White), 0) << source << " into " << size;
    }
}

// The two flags of resizePicture are scale, then centre. Both together keep the proportions, scale
// alone does not, and without scale the pixels are copied one to one, so the results can be
// compared as exact drawings.
TEST(PictureFitting, TheFourWaysOfFitting)
{
    // A 6 x 6 picture in four quadrants (red, green, blue, grey) around a black centre.
    const PicturePtr six = picture({
        "rrrggg", //
        "rrrggg", //
        "rr##gg", //
        "bb##55", //
        "bbb555", //
        "bbb555", //
    });
    // Centre alone, larger than the icon: cut off on both sides (offset -1).
    EXPECT_EQ(art(*resizePicture(*six, false, true, 4, 4)), (Art{
                                                                "rrgg", //
                                                                "r##g", //
                                                                "b##5", //
                                                                "bb55", //
                                                            }));
    // Neither: the top-left corner.
    EXPECT_EQ(art(*resizePicture(*six, false, false, 4, 4)), (Art{
                                                                 "rrrg", //
                                                                 "rrrg", //
                                                                 "rr##", //
                                                                 "bb##", //
                                                             }));
    const PicturePtr two = picture({
        "rg", //
        "b5", //
    });
    // Centre alone and neither, smaller than the icon: the margins are white.
    EXPECT_EQ(art(*resizePicture(*two, false, true, 4, 4)), (Art{
                                                                "....", //
                                                                ".rg.", //
                                                                ".b5.", //
                                                                "....", //
                                                            }));
    EXPECT_EQ(art(*resizePicture(*two, false, false, 3, 3)), (Art{
                                                                 "rg.", //
                                                                 "b5.", //
                                                                 "...", //
                                                             }));
    // Scale alone: stretched to the whole icon, the source's corners in the corners.
    const PicturePtr wide = picture({
        "rrrrgggg", //
        "rrrrgggg", //
        "bbbb5555", //
        "bbbb5555", //
    });
    // 8 x 4 becomes 16 x 16, twice as wide but four times as high. Only the corners are compared,
    // since they lie well inside their quadrants, away from borders where scaling may mix colours.
    const PicturePtr stretched = resizePicture(*wide, true, false, 16, 16);
    ASSERT_EQ(stretched->width(), 16);
    ASSERT_EQ(stretched->height(), 16);
    EXPECT_EQ(stretched->pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(stretched->pixel(15, 0), 0x00FF00u);
    EXPECT_EQ(stretched->pixel(0, 15), 0x0000FFu);
    EXPECT_EQ(stretched->pixel(15, 15), PixelArt::defaultLegend().at('5'));
    EXPECT_EQ(stretched->mask(), nullptr);
}

TEST(PictureFitting, ProportionalFitHasExactlyWhiteMargins)
{
    // 1024 x 768 into 512: drawn 512 x 384 at (0, 64).
    const PicturePtr fitted = resizePicture(*Picture::create(1024, 768, 0x336699), true, true, 512, 512);
    // The drawn rows run from 64 to 447 (64 + 384 = 448), so these rows sit on either side of both
    // edges, at the left, middle and right.
    for (const std::int32_t x : {0, 255, 511}) {
        EXPECT_EQ(fitted->pixel(x, 0), White);
        EXPECT_EQ(fitted->pixel(x, 63), White);
        EXPECT_EQ(fitted->pixel(x, 64), 0x336699u);
        EXPECT_EQ(fitted->pixel(x, 447), 0x336699u);
        EXPECT_EQ(fitted->pixel(x, 448), White);
        EXPECT_EQ(fitted->pixel(x, 511), White);
    }
    // Two bands of 64 rows by 512 columns. The exact count also catches a margin tinted by
    // blending at the edge, which the sampled columns could miss.
    EXPECT_EQ(PixelArt::count(*fitted, White), 2 * 64 * 512);
    EXPECT_EQ(fitted->mask(), nullptr);
}

TEST(PictureFitting, TransparencyIsFlattenedOverWhite)
{
    // Black pixels: opaque, half transparent, fully transparent.
    const PicturePtr p = Picture::create(3, 1, Black);
    Picture& mask = *p->ensureMask();
    mask.setPixel(0, 0, maskFromOpacity(255));
    mask.setPixel(1, 0, maskFromOpacity(128));
    mask.setPixel(2, 0, maskFromOpacity(0));
    // This must run before p is flattened: while p still has its mask, it shows that resizePicture
    // flattens by itself.
    const PicturePtr fitted = resizePicture(*p, false, false, 4, 1);
    flattenOverWhite(*p);
    for (const Picture* q : {p.get(), fitted.get()}) {
        EXPECT_EQ(q->mask(), nullptr);
        EXPECT_EQ(q->pixel(0, 0), Black);
        // Black at opacity 128 lets 255 - 128 = 127 of the white through.
        EXPECT_EQ(q->pixel(1, 0), grey(127));
        EXPECT_EQ(q->pixel(2, 0), White);
    }
    // Without a mask nothing changes.
    const PicturePtr plain = Picture::create(2, 2, 0x102030);
    flattenOverWhite(*plain);
    EXPECT_EQ(*plain, *Picture::create(2, 2, 0x102030));
}

TEST(PictureFitting, DecisionForEachSizeAndPreference)
{
    struct Case {
        const char* what;
        std::int32_t w, h, icon;
        Preferences prefs;
        Road road;
        bool scale, centre;
        std::optional<bool> autoScale;
    };
    // The fields are ask, scale, centre and auto scale, in that order.
    const Preferences ask{true, true, true, true};
    // An empty autoScale means no decision, which differs from false. It is empty when the user is
    // to be asked, and when a picture is fitted into the 48 or 16 icon here; a picture of the
    // right size still gets the preference. The 100 x 48 case shows that one matching side is not
    // enough.
    const Case cases[] = {
        {"right size: taken, auto scale as preferred", 48, 48, 48, ask, Road::AsIs, false, false, true},
        {"right size, no auto scale", 48, 48, 48, {true, true, true, false}, Road::AsIs, false, false, false},
        {"wrong size, asking", 100, 48, 48, ask, Road::Ask, false, false, std::nullopt},
        {"not asking, 128 icon", 100, 50, 128, {false, true, false, true}, Road::Fit, true, false, true},
        {"not asking, 512 icon", 1, 1, 512, {false, false, true, false}, Road::Fit, false, true, false},
        {"not asking, 48 icon keeps the caller's answer",
         100,
         50,
         48,
         {false, true, true, true},
         Road::Fit,
         true,
         true,
         std::nullopt},
        {"not asking, 16 icon", 100, 50, 16, {false, false, false, true}, Road::Fit, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const Decision d = decide(c.w, c.h, c.icon, c.icon, c.prefs);
        EXPECT_EQ(d.road, c.road) << c.what;
        EXPECT_EQ(d.scale, c.scale) << c.what;
        EXPECT_EQ(d.centre, c.centre) << c.what;
        EXPECT_EQ(d.autoScale, c.autoScale) << c.what;
    }
}

} // namespace
