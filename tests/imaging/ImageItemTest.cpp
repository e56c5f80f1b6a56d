#include "imaging/ImageItem.h"
#include "support/PixelArt.h"
#include "support/PngReadBack.h"

#include <gtest/gtest.h>

using PixelArt::Art;
using PixelArt::art;
using PixelArt::picture;
using Type = Converter::ConverterType;

namespace {

constexpr Color Marker = 0xFF00FF;      // the flash colour
constexpr Color AlmostWhite = 0xFFFFFE; // lightness 254.5 -> 255

// The flat converter, edge depth 1, transparency 50, without and with fill.
constexpr SettingsState Flat{false, static_cast<std::int32_t>(Type::flat), 1, 50};
constexpr SettingsState FlatFilled{true, static_cast<std::int32_t>(Type::flat), 1, 50};
// Edge blend, fill, depth 1, transparency 50.
constexpr SettingsState EdgeBlend{true, static_cast<std::int32_t>(Type::edgeBlend), 1, 50};

// A 4 x 4 icon: a black ring around an enclosed white pixel, with a near-white corner.
PicturePtr ringPicture()
{
    return picture({
        "n...", //
        ".###", //
        ".#.#", //
        ".###", //
    });
}

// An empty item holds no picture of any kind.
void expectEmpty(ImageItem& item)
{
    EXPECT_FALSE(item.hasData());
    EXPECT_EQ(item.image(), nullptr);
    EXPECT_EQ(item.mask(), nullptr);
    EXPECT_EQ(item.flash(), nullptr);
    EXPECT_EQ(item.preview(), nullptr);
    EXPECT_EQ(item.original(), nullptr);
}

TEST(ImageItem, NewItemIsEmptyAndIgnoresEverything)
{
    ImageItem item(16, 16);
    EXPECT_EQ(item.width(), 16);
    EXPECT_EQ(item.height(), 16);
    EXPECT_FALSE(item.hasData());
    item.drawMasks(Flat);
    item.update(Flat);
    item.createFlashImage(0, Marker);
    item.installFlashImage(0);
    item.reset();
    EXPECT_TRUE(item.getPNGData(EdgeBlend).empty());
    expectEmpty(item);
    item.setIndex(3);
    EXPECT_EQ(item.index(), 3);
}

TEST(ImageItem, LifeCycleKeepsTheFirstPictureAsOriginal)
{
    ImageItem item(4, 4);
    auto first = ringPicture();
    first->ensureMask(); // a picture arriving with a mask of its own loses it
    item.setImage(first);
    EXPECT_TRUE(item.hasData());
    EXPECT_EQ(item.image(), first); // the very picture, shared
    EXPECT_EQ(first->mask(), nullptr);
    ASSERT_NE(item.original(), nullptr);
    EXPECT_NE(item.original(), first);   // a copy ...
    EXPECT_EQ(*item.original(), *first); // ... without a mask
    const PicturePtr original = item.original();

    auto second = picture({"####", "####", "####", "####"});
    item.setImage(second);
    EXPECT_EQ(item.image(), second);
    EXPECT_EQ(item.original(), original);

    item.drawMasks(Flat);
    (void)item.flash();
    ASSERT_NE(item.mask(), nullptr);
    item.reset();
    EXPECT_EQ(item.image(), original); // the same object becomes the working picture
    EXPECT_TRUE(item.hasData());
    EXPECT_EQ(item.mask(), nullptr);
    EXPECT_EQ(item.preview(), nullptr);
    item.drawMasks(FlatFilled);
    EXPECT_EQ(art(*item.mask()), (Art{"#...", ".###", ".###", ".###"}));

    // Emptying forgets everything, original too; the next picture is the new original.
    item.setImage(nullptr);
    expectEmpty(item);
    item.setImage(second);
    EXPECT_EQ(*item.original(), *second);
    item.reset();
    EXPECT_EQ(item.image(), item.original());
}

TEST(ImageItem, MasksAreRecomputedOnlyWhenDirty)
{
    ImageItem item(4, 4);
    item.setImage(ringPicture());
    item.update(Flat);
    const PicturePtr first = item.mask();
    const PicturePtr preview = item.preview();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(art(*first), (Art{"#...", ".###", ".#.#", ".###"}));

    // Clean: other settings change nothing.
    item.drawMasks(FlatFilled);
    EXPECT_EQ(item.mask(), first);

    item.makeDirty();
    item.drawMasks(FlatFilled);
    EXPECT_NE(item.mask(), first);
    EXPECT_EQ(art(*item.mask()), (Art{"#...", ".###", ".###", ".###"}));
    EXPECT_EQ(item.preview(), preview); // redrawn in place
    EXPECT_EQ(*preview->mask(), *item.mask());
    EXPECT_EQ(art(*preview), art(*item.image()));
}

// The item's pictures share pixels instead of copying them, and a write to any of them, by
// the item or by whoever holds one, leaves the others as they were.
TEST(ImageItem, ItsPicturesSharePixelsAndStayIndependentWhenOneIsWritten)
{
    ImageItem item(4, 4);
    const PicturePtr given = ringPicture();
    item.setImage(given);
    EXPECT_TRUE(item.original()->sharesPixelsWith(*given));
    item.drawMasks(FlatFilled);
    // The picture fills the item: the preview is the picture over its mask, shared.
    EXPECT_TRUE(item.preview()->sharesPixelsWith(*item.image()));
    EXPECT_TRUE(item.preview()->mask()->sharesPixelsWith(*item.mask()));
    EXPECT_TRUE(item.flash()->sharesPixelsWith(*item.image()));

    // The caller draws into the picture it gave (the working picture itself): the original,
    // the preview and the flash picture keep the picture as it came.
    given->row(1)[1] = 0xFF0000;
    EXPECT_EQ(art(*item.original()), art(*ringPicture()));
    EXPECT_EQ(art(*item.preview()), art(*ringPicture()));
    EXPECT_EQ(art(*item.flash()), art(*ringPicture()));
    // Writing into the preview and its mask leaves the picture, the original and the mask.
    item.preview()->setPixel(2, 2, 0x00FF00);
    item.preview()->mask()->setPixel(0, 0, White);
    EXPECT_EQ(art(*item.image()), (Art{"n...", ".r##", ".#.#", ".###"}));
    EXPECT_EQ(art(*item.original()), art(*ringPicture()));
    EXPECT_EQ(art(*item.mask()), (Art{"#...", ".###", ".###", ".###"}));
    // Writing into the original leaves the working picture; reset brings the original back.
    item.original()->setPixel(0, 0, Black);
    EXPECT_EQ(art(*item.image()), (Art{"n...", ".r##", ".#.#", ".###"}));
    item.reset();
    EXPECT_EQ(art(*item.image()), (Art{"#...", ".###", ".#.#", ".###"}));

    // Recomputed, the same preview object shows the new state, shared again.
    item.drawMasks(FlatFilled);
    const PicturePtr preview = item.preview();
    item.setImage(picture({"####", "####", "####", "####"}));
    item.drawMasks(FlatFilled);
    EXPECT_EQ(item.preview(), preview);
    EXPECT_EQ(art(*preview), (Art{"####", "####", "####", "####"}));
    EXPECT_TRUE(preview->sharesPixelsWith(*item.image()));
}

TEST(ImageItem, FlashPaintsNearWhitePixels)
{
    // lightness: '.' white, 'x' 255 (254.5 rounded), 'n' 250, '#' 0; 'm' the flash colour
    const PixelArt::Legend legend{{'.', White}, {'x', AlmostWhite}, {'n', grey(250)}, {'#', Black}, {'m', Marker}};
    auto pic = picture({".xn#"}, legend);
    struct Row {
        std::int32_t threshold;
        std::string expected;
    };
    const Row rows[] = {{0, ".mmm"}, {250, ".mm#"}, {251, ".mn#"}, {255, ".mn#"}, {256, ".xn#"}};
    for (const Row& r : rows) {
        ImageItem item(4, 1);
        item.setImage(pic);
        EXPECT_EQ(art(*item.flash(), legend), Art{".xn#"}); // first use: a plain copy
        item.createFlashImage(r.threshold, Marker);
        EXPECT_EQ(art(*item.flash(), legend), Art{r.expected}) << "threshold " << r.threshold;
        EXPECT_EQ(art(*item.image(), legend), Art{".xn#"}); // the working picture is untouched
    }
}

TEST(ImageItem, FlashFollowsNewPicturesAndInstallMakesNearWhiteWhite)
{
    ImageItem item(4, 4);
    item.setImage(ringPicture());
    item.createFlashImage(240, Marker);
    EXPECT_EQ(item.flash()->pixel(0, 0), Marker);

    // A new picture while a flash picture exists: remade with the stored threshold and colour,
    // also when the new picture has another size.
    item.setImage(picture({"#n", "n."}));
    EXPECT_EQ(art(*item.flash(), {{'#', Black}, {'m', Marker}, {'.', White}}), (Art{"#m", "m."}));

    item.setImage(ringPicture());
    item.drawMasks(Flat);
    const PicturePtr before = item.image();
    item.installFlashImage(240);
    EXPECT_NE(item.image(), before);
    EXPECT_EQ(art(*item.image()), (Art{"....", ".###", ".#.#", ".###"}));
    EXPECT_EQ(*item.flash(), *item.image());
    EXPECT_EQ(art(*before), art(*ringPicture())); // the old picture is not drawn into
    // Dirty again: the near-white corner is now transparent.
    item.drawMasks(Flat);
    EXPECT_EQ(art(*item.mask()), (Art{"....", ".###", ".#.#", ".###"}));

    // The first picture comes back, near-white pixel and all.
    item.reset();
    EXPECT_EQ(art(*item.image()), art(*ringPicture()));
}

TEST(ImageItem, PngDataIsThePreviewWithAlphaFromTheMask)
{
    ImageItem item(4, 4);
    item.setImage(picture({
        "....", //
        ".rg.", //
        ".b#.", //
        "....", //
    }));
    SettingsState settings = EdgeBlend;
    const Bytes bytes = item.getPNGData(settings);
    std::uint32_t w = 0, h = 0;
    const auto rgba = PngReadback::readRgba(bytes, &w, &h);
    ASSERT_EQ(w, 4u);
    ASSERT_EQ(h, 4u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * 4 + x) * 4)];
            const Color c = item.preview()->pixel(x, y);
            EXPECT_EQ(rgb(p[0], p[1], p[2]), c);
            EXPECT_EQ(p[3], 255 - colorBlue(item.mask()->pixel(x, y))) << x << "," << y;
        }
    EXPECT_EQ(rgba[(1 * 4 + 1) * 4 + 3], 127); // an edge pixel: grey 128
    EXPECT_EQ(rgba[3], 0);                     // white background: transparent

    // Clean: the bytes still carry the mask of the earlier settings.
    settings.converter = static_cast<std::int32_t>(Type::flat);
    EXPECT_EQ(item.getPNGData(settings), bytes);
    item.makeDirty();
    const auto flat = PngReadback::readRgba(item.getPNGData(settings), &w, &h);
    EXPECT_EQ(flat[(1 * 4 + 1) * 4 + 3], 255);
}

TEST(ImageItem, InvalidConverterTypeCountsAsOpaque)
{
    ImageItem item(3, 3);
    item.setImage(picture({"...", ".#.", "..."}));
    SettingsState settings = EdgeBlend;
    settings.converter = 7;
    std::uint32_t w = 0, h = 0;
    const auto rgba = PngReadback::readRgba(item.getPNGData(settings), &w, &h);
    EXPECT_EQ(item.mask(), nullptr);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        EXPECT_EQ(rgba[i], 255);
}

TEST(ImageItem, WorkingPictureLargerThanTheItem)
{
    ImageItem item(3, 2);
    auto big = picture({
        "n#..n", //
        "#.#nn", //
        "...n.", //
    });
    item.setImage(big);
    item.drawMasks(Flat);
    // The mask is the whole picture's; the preview keeps the item's size, cut at right and bottom.
    EXPECT_EQ(item.mask()->width(), 5);
    EXPECT_EQ(art(*item.preview()), (Art{"n#.", "#.#"}));
    EXPECT_EQ(art(*item.preview()->mask()), (Art{"##.", "#.#"}));
    // Only the item's area is flashed; the rest of the flash picture stays a copy.
    item.createFlashImage(200, Marker);
    const PixelArt::Legend legend{{'.', White}, {'#', Black}, {'n', 0xFAFAFA}, {'m', Marker}};
    EXPECT_EQ(art(*item.flash(), legend), (Art{"m#..n", "#.#nn", "...n."}));
}

TEST(ImageItem, FlashOfALargerPictureFollowsEveryNewPicture)
{
    // Beyond the item's area the flash picture is never painted. There it must still show the
    // current working picture: the conversion copies the whole flash picture into the new
    // working picture, which a document saves whole.
    ImageItem item(1, 1);
    item.setImage(picture({"#r"}));
    (void)item.flash();
    item.setImage(picture({"#g"}));
    EXPECT_EQ(art(*item.flash()), (Art{"#g"}));
    item.installFlashImage(200);
    EXPECT_EQ(art(*item.image()), (Art{"#g"}));
}

TEST(ImageItem, WorkingPictureSmallerThanTheItem)
{
    ImageItem item(4, 3);
    item.setImage(Picture::create(4, 3, Black));
    item.drawMasks(Flat);
    item.createFlashImage(200, Marker);
    EXPECT_EQ(art(*item.preview()->mask()), (Art{"####", "####", "####"}));

    // A smaller picture: nothing of the earlier one survives in the preview, the rest of the
    // item's area is white and fully transparent, and the flash picture takes the new size.
    item.setImage(picture({"#n", "n."}));
    EXPECT_EQ(item.flash()->width(), 2);
    EXPECT_EQ(item.flash()->height(), 2);
    EXPECT_EQ(item.flash()->pixel(1, 0), Marker);
    item.drawMasks(Flat);
    EXPECT_EQ(art(*item.preview()), (Art{"#n..", "n...", "...."}));
    EXPECT_EQ(art(*item.preview()->mask()), (Art{"##..", "#...", "...."}));
    SettingsState settings = EdgeBlend;
    settings.converter = static_cast<std::int32_t>(Type::flat);
    std::uint32_t w = 0, h = 0;
    const auto rgba = PngReadback::readRgba(item.getPNGData(settings), &w, &h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[(4 * 2 + 3) * 4 + 3], 0);
}

TEST(ImageItem, ItemMadeFromTwoPictures)
{
    auto pic = picture({"#.", ".."});
    auto given = Picture::create(2, 2, grey(9));
    ImageItem item(pic, given);
    EXPECT_EQ(item.width(), 2);
    EXPECT_EQ(item.height(), 2);
    EXPECT_TRUE(item.hasData());
    EXPECT_EQ(item.mask(), given);
    // It owns a converter like any other item: drawing computes the mask.
    item.drawMasks(Flat);
    EXPECT_EQ(art(*item.mask()), (Art{"#.", ".."}));

    ImageItem none(nullptr, given);
    EXPECT_FALSE(none.hasData());
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.mask(), nullptr);
    ImageItem unmasked(pic, nullptr);
    EXPECT_EQ(*unmasked.mask(), Picture(2, 2));
}

} // namespace
