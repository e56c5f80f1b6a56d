#include "platform/pixels/Picture.h"
#include "platform/base/Rounding.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using PixelArt::art;
using PixelArt::picture;

TEST(Picture, NewPictureIsWhiteAndNewMaskIsBlack)
{
    Picture p(3, 2);
    EXPECT_EQ(art(p), (PixelArt::Art{"...", "..."}));
    EXPECT_EQ(p.mask(), nullptr);
    EXPECT_EQ(art(*p.ensureMask()), (PixelArt::Art{"###", "###"}));
    EXPECT_THROW(Picture(-1, 2), std::invalid_argument);
    EXPECT_THROW(p.pixel(3, 0), std::out_of_range);
    EXPECT_THROW(p.setMask(Picture::create(2, 2)), std::invalid_argument);
    EXPECT_NO_THROW(Picture(0, 5));
}

TEST(Picture, MaskGreyAndOpacityAreEachOthersMirror)
{
    EXPECT_EQ(maskOpacity(Black), 255);
    EXPECT_EQ(maskOpacity(White), 0);
    EXPECT_EQ(maskFromOpacity(255), Black);
    EXPECT_EQ(maskFromOpacity(0), White);
    for (int opacity = 0; opacity <= 255; ++opacity) {
        EXPECT_EQ(maskFromOpacity(opacity), grey(255 - opacity));
        EXPECT_EQ(maskOpacity(maskFromOpacity(opacity)), opacity);
    }
}

TEST(Picture, FloodFillIsFourConnectedAndExact)
{
    // The white area on the right touches the filled one only at a corner, and the
    // near-white pixel is another colour: neither is filled.
    auto p = picture({
        "...#.",
        "..#..",
        ".#n#.",
        "..#..",
    });
    p->floodFill(0, 0, Black);
    EXPECT_EQ(art(*p), (PixelArt::Art{
                           "####.",
                           "###..",
                           "##n#.",
                           "###..",
                       }));
    p->floodFill(-1, 0, 0xFF0000); // outside: nothing happens
}

TEST(Picture, DrawClipsAndBlendsByMask)
{
    Picture target(4, 3);
    auto src = picture({"##", "##"});
    target.drawPicture(*src, 3, 2); // only one pixel lands inside
    target.drawPicture(*src, -1, -1);
    EXPECT_EQ(art(target), (PixelArt::Art{"#...", "....", "...#"}));

    Picture canvas(2, 1, White);
    auto half = picture({"##"});
    auto mask = Picture::create(2, 1);
    mask->setPixel(0, 0, grey(0));   // opaque
    mask->setPixel(1, 0, grey(128)); // opacity 127
    half->setMask(mask);
    canvas.drawPicture(*half, 0, 0);
    EXPECT_EQ(canvas.pixel(0, 0), Black);
    EXPECT_EQ(canvas.pixel(1, 0), grey(128)); // 255 * 128 / 255
}

TEST(Picture, CloneIsDeepIncludingMask)
{
    auto p = picture({"#."});
    p->ensureMask();
    auto c = p->clone();
    EXPECT_EQ(*c, *p);
    c->setPixel(0, 0, White);
    c->mask()->setPixel(0, 0, White);
    EXPECT_EQ(p->pixel(0, 0), Black);
    EXPECT_EQ(p->mask()->pixel(0, 0), Black);
}

// Every way of writing into a picture, each applied to one side of a clone: the written side
// takes pixels of its own first, the other keeps what it had.
TEST(Picture, AWriteToEitherSideOfACloneLeavesTheOtherAsItWas)
{
    struct Write {
        const char* name;
        std::function<void(Picture&)> apply;
    };
    const Write writes[] = {
        {"setPixel", [](Picture& p) { p.setPixel(1, 0, 0xFF0000); }},
        {"row", [](Picture& p) { p.row(0)[1] = 0xFF0000; }},
        {"data", [](Picture& p) { p.data()[1] = 0xFF0000; }},
        {"fill", [](Picture& p) { p.fill(0xFF0000); }},
        {"floodFill", [](Picture& p) { p.floodFill(1, 0, 0xFF0000); }},
        {"drawPicture", [](Picture& p) { p.drawPicture(*picture({"r"}), 1, 0); }},
        {"mask", [](Picture& p) { p.mask()->setPixel(0, 0, White); }},
    };
    for (const Write& write : writes) {
        for (const bool writeTheClone : {true, false}) {
            auto source = picture({"#."});
            source->ensureMask();
            auto clone = source->clone();
            EXPECT_TRUE(clone->sharesPixelsWith(*source)) << write.name;
            EXPECT_TRUE(clone->mask()->sharesPixelsWith(*source->mask())) << write.name;
            EXPECT_NE(clone->mask(), source->mask()) << write.name; // masks of their own, sharing pixels

            Picture& written = writeTheClone ? *clone : *source;
            const Picture& other = writeTheClone ? *source : *clone;
            write.apply(written);
            SCOPED_TRACE(std::string(write.name) + (writeTheClone ? " to the clone" : " to the source"));
            EXPECT_EQ(art(other), (PixelArt::Art{"#."}));
            EXPECT_EQ(art(*other.mask()), (PixelArt::Art{"##"}));
            EXPECT_FALSE(written == other);
        }
    }
}

// A copy of the object, a picture scaled to its own size and a picture given another's pixels
// share them too, and stay independent in the same way.
TEST(Picture, CopiesScaledToTheSameSizeAndSharedPixelsAreIndependent)
{
    auto source = picture({"#.", ".#"});
    Picture copy = *source;
    const PicturePtr same = scaled(*source, 2, 2);
    Picture taker(2, 2, 0x00FF00);
    taker.sharePixelsOf(*source);
    for (const Picture* p : {&copy, same.get(), &taker})
        EXPECT_TRUE(p->sharesPixelsWith(*source));
    EXPECT_EQ(taker.mask(), nullptr); // its own mask (none) stays

    copy.setPixel(0, 0, White);
    same->row(1)[1] = White;
    taker.fill(Black);
    EXPECT_EQ(art(*source), (PixelArt::Art{"#.", ".#"}));
    EXPECT_EQ(art(copy), (PixelArt::Art{"..", ".#"}));
    EXPECT_EQ(art(*same), (PixelArt::Art{"#.", ".."}));
    EXPECT_EQ(art(taker), (PixelArt::Art{"##", "##"}));
    source->setPixel(1, 0, Black);
    EXPECT_EQ(art(copy), (PixelArt::Art{"..", ".#"}));

    EXPECT_THROW(taker.sharePixelsOf(Picture(3, 2)), std::invalid_argument);
    // Equal pictures compare equal whether or not they share pixels.
    EXPECT_TRUE(*source->clone() == *source);
    EXPECT_TRUE(*picture({"##", ".#"}) == *source);
}

// A picture made for overwriting has its size and no mask; once every pixel is written it is
// the picture those pixels make.
TEST(Picture, APictureMadeForOverwritingIsWhatIsWrittenIntoIt)
{
    auto p = Picture::createForOverwrite(3, 2);
    EXPECT_EQ(p->width(), 3);
    EXPECT_EQ(p->height(), 2);
    EXPECT_EQ(p->mask(), nullptr);
    std::fill_n(p->data(), 6, Black);
    p->setPixel(2, 1, White);
    EXPECT_EQ(art(*p), (PixelArt::Art{"###", "##."}));
    EXPECT_TRUE(Picture::createForOverwrite(0, 7)->isEmpty());
    EXPECT_THROW(Picture::createForOverwrite(-1, 2), std::invalid_argument);
}

TEST(Picture, ScalingAveragesWhenShrinkingAndInterpolatesWhenGrowing)
{
    auto p = picture({"#.", ".#"});
    auto down = scaled(*p, 1, 1);
    EXPECT_EQ(down->pixel(0, 0), grey(128)); // (0 + 255 + 255 + 0) / 4 = 127.5
    auto same = scaled(*p, 2, 2);
    EXPECT_EQ(*same, *p);

    auto bar = picture({"#."});
    auto up = scaled(*bar, 4, 1);
    // Centres of the new pixels fall at -0.25, 0.25, 0.75, 1.25 of the old ones.
    EXPECT_EQ(up->pixel(0, 0), Black);
    EXPECT_EQ(up->pixel(1, 0), grey(64));
    EXPECT_EQ(up->pixel(2, 0), grey(191));
    EXPECT_EQ(up->pixel(3, 0), White);

    auto wide = Picture::create(512, 512, 0x336699);
    wide->ensureMask()->fill(grey(40));
    auto small = scaled(*wide, 16, 16);
    EXPECT_EQ(small->pixel(7, 7), 0x336699u); // a flat colour stays exact
    ASSERT_NE(small->mask(), nullptr);
    EXPECT_EQ(small->mask()->pixel(15, 15), grey(40));
}

TEST(Rounding, HalvesAwayFromZeroAndClamped)
{
    EXPECT_EQ(toInt32(35.7), 36);
    EXPECT_EQ(toInt32(-127.5), -128);
    EXPECT_EQ(toInt32(127.5), 128);
    EXPECT_EQ(toInt32(1e300), 2147483647);
    EXPECT_EQ(toInt32(-1e300), -2147483647 - 1);
    EXPECT_EQ(toInt32(std::nan("")), 0);
    EXPECT_EQ(lightness(0xFF0000), 128); // (255 + 0) / 2
    EXPECT_EQ(lightness(0x646464), 100);
}

// A large picture is scaled in bands of rows side by side; each result row is the same sums
// as when the rows it takes from are scaled on their own.
TEST(Picture, ScalingInBandsGivesTheSamePixelsAsScalingTheRowsAlone)
{
    auto big = Picture::create(600, 600);
    std::uint32_t seed = 9;
    for (std::int32_t y = 0; y < 600; ++y)
        for (std::int32_t x = 0; x < 600; ++x) {
            seed = seed * 1664525u + 1013904223u;
            big->row(y)[x] = seed >> 8;
        }
    const PicturePtr whole = scaled(*big, 200, 200); // a third: each result row takes three
    for (const std::int32_t first : {0, 297, 597}) {
        auto strip = Picture::create(600, 3);
        for (std::int32_t y = 0; y < 3; ++y)
            std::copy(big->row(first + y), big->row(first + y) + 600, strip->row(y));
        const PicturePtr alone = scaled(*strip, 200, 1);
        EXPECT_TRUE(std::equal(alone->row(0), alone->row(0) + 200, whole->row(first / 3))) << first;
    }
}

// Scaling to several sizes at once gives each size the pixels and mask that scaling to it alone
// gives; the picture's own size is its clone. Large pictures go in bands side by side, small
// ones on one thread.
TEST(Picture, ScalingToSeveralSizesAtOnceGivesEachTheSamePixels)
{
    for (const std::int32_t side : {600, 40}) {
        SCOPED_TRACE(side);
        auto source = Picture::create(side, side);
        auto mask = Picture::create(side, side);
        std::uint32_t seed = 5;
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                source->row(y)[x] = seed >> 8;
                mask->row(y)[x] = grey(static_cast<int>(seed >> 24));
            }
        source->setMask(mask);
        const std::vector<PictureSize> sizes{{side / 3, side / 3}, {side / 2, 9}, {side, side}, {7, 31},
                                             {side * 3 / 2, 20},   {0, 5},        {1, 1}};
        const std::vector<PicturePtr> together = scaledToSizes(*source, sizes);
        ASSERT_EQ(together.size(), sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << sizes[i].width << " x " << sizes[i].height);
            EXPECT_TRUE(*together[i] == *scaled(*source, sizes[i].width, sizes[i].height));
            EXPECT_EQ(together[i]->width(), sizes[i].width);
        }
        EXPECT_TRUE(together[2]->sharesPixelsWith(*source));
        EXPECT_THROW(scaledToSizes(*source, std::vector<PictureSize>{{4, 4}, {-1, 4}}), std::invalid_argument);
    }
}
