#include "model/Exports.h"
#include "model/Document.h"
#include "model/DocumentIcon.h"

#include "files/ICNSFile.h"
#include "files/iconObject.h"
#include "imaging/IconSizes.h"
#include "platform/base/ByteOrder.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/RegularFile.h"
#include "support/DocumentPictures.h"
#include "support/PixelArt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

using PixelArt::picture;
using Type = Converter::ConverterType;

namespace {

// Edge blend, fill, the edge depth row "1", transparency 50.
constexpr SettingsState EdgeBlend{true, static_cast<std::int32_t>(Type::edgeBlend), 0, 50};

// A document with the EdgeBlend settings whose icons of the listed sizes hold a picture: a
// red square on white.
std::unique_ptr<Document> icons(std::set<std::int32_t> filled)
{
    auto document = std::make_unique<Document>(EdgeBlend);
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        const std::int32_t size = IconSizes[i];
        if (filled.count(size)) {
            auto pic = Picture::create(size, size, White);
            for (std::int32_t y = size / 4; y < size * 3 / 4; ++y)
                for (std::int32_t x = size / 4; x < size * 3 / 4; ++x)
                    pic->row(y)[x] = 0xFF0000;
            DocumentPictures::put(*document, i, pic);
        }
    }
    return document;
}

std::vector<std::int32_t> sizesOf(const std::vector<PicturePtr>& pictures)
{
    std::vector<std::int32_t> out;
    for (const PicturePtr& p : pictures)
        out.push_back(p->width());
    return out;
}

std::vector<std::int32_t> icoSizes(const iconObject& icon)
{
    std::vector<std::int32_t> out;
    for (const PicturePtr& p : {icon.ResolutionIndependant, icon.Thumbnail, icon.Huge, icon.Large, icon.WindowsToolBar,
                                icon.small, icon.tiny})
        if (p)
            out.push_back(p->width());
    return out;
}

} // namespace

TEST(Exports, EachFileTakesItsSizes)
{
    struct Case {
        std::set<std::int32_t> filled;
        std::vector<std::int32_t> icns, ico;
    };
    const Case cases[] = {
        {{512, 256, 128, 48, 32, 24, 16}, {512, 256, 128, 48, 32, 16}, {256, 128, 48, 32, 24, 16}},
        // A document with only the 24-pixel picture: no ICNS element; with only 512, no ICO entry.
        {{24}, {}, {24}},
        {{512}, {512}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled.size() << " pictures");
        const auto document = icons(c.filled);
        ICNSFile icns;
        document->addICNSImages(icns);
        EXPECT_EQ(sizesOf(icns.getImages()), c.icns);
        iconObject ico;
        document->setICOImages(ico);
        EXPECT_EQ(ico.FileFormat, iconObject::FormatICO);
        EXPECT_EQ(icoSizes(ico), c.ico);
        // The document's own icon takes the ICNS export's icons.
        EXPECT_EQ(sizesOf(document->documentIcon().pictures()), c.icns);
    }
    // An ICO of nothing is its header alone, an ICO entry count of 0.
    iconObject ico;
    icons({512})->setICOImages(ico);
    EXPECT_EQ(ico.icoData(), (Bytes{0, 0, 1, 0, 0, 0}));
}

TEST(Exports, TheExportPictureIsThePreviewRecomputedWithTheCurrentSettings)
{
    ImageItem item(4, 4);
    item.setImage(picture({
        "....", //
        ".rg.", //
        ".b#.", //
        "....", //
    }));
    SettingsState settings = EdgeBlend;
    settings.converter = static_cast<std::int32_t>(Type::flat);
    item.drawMasks(settings);
    // The settings change; the icon is marked, but not yet recomputed.
    settings.converter = static_cast<std::int32_t>(Type::edgeBlend);
    item.makeDirty();

    const PicturePtr exported = Exports::exportPicture(item, settings);
    ASSERT_TRUE(exported);
    ASSERT_TRUE(exported->mask());
    // The edge blend's mask: the outline half transparent, the background transparent.
    EXPECT_EQ(exported->mask()->pixel(1, 1), grey(128));
    EXPECT_EQ(exported->mask()->pixel(0, 0), White);
    EXPECT_TRUE(*exported->mask() == *item.preview()->mask());
    // Pixel for pixel the picture, also where it is partly transparent: never blended onto a
    // ground.
    EXPECT_EQ(PixelArt::art(*exported), (PixelArt::Art{"....", ".rg.", ".b#.", "...."}));
    // A copy, sharing the preview's pixels until one side writes: the icon's own preview is
    // not the export's.
    EXPECT_NE(exported, item.preview());
    EXPECT_TRUE(exported->sharesPixelsWith(*item.preview()));
    EXPECT_TRUE(exported->mask()->sharesPixelsWith(*item.preview()->mask()));
    exported->setPixel(0, 0, Black);
    exported->mask()->setPixel(0, 0, Black);
    EXPECT_EQ(item.preview()->pixel(0, 0), White);
    EXPECT_EQ(item.preview()->mask()->pixel(0, 0), White);

    ImageItem empty(512, 512);
    EXPECT_EQ(Exports::exportPicture(empty, settings), nullptr);
}

// The ICO and ICNS writers read the export pictures where they are: writing the files copies
// no picture, so the export pictures still share the previews' pixels afterwards.
TEST(Exports, TheWritersReadTheExportPicturesInPlace)
{
    const auto document = icons({512, 256, 128, 48, 32, 24, 16});
    iconObject ico;
    document->setICOImages(ico);
    ICNSFile icns;
    document->addICNSImages(icns);
    const TempDir folder;
    EXPECT_TRUE(ico.SaveAsIcon((folder.path / "x.ico").string()));
    EXPECT_FALSE(ico.icnsData().empty());
    EXPECT_TRUE(icns.saveIcon((folder.path / "x.icns").string()));
    const DocumentIcon icon = document->documentIcon();
    EXPECT_FALSE(icon.icnsData().empty());

    auto sharesPreview = [&](const PicturePtr& picture) {
        for (const ImageItem& item : document->icons())
            if (item.preview() && picture->sharesPixelsWith(*item.preview()))
                return picture->mask()->sharesPixelsWith(*item.preview()->mask());
        return false;
    };
    for (const PicturePtr& p :
         {ico.ResolutionIndependant, ico.Thumbnail, ico.Huge, ico.Large, ico.WindowsToolBar, ico.small})
        EXPECT_TRUE(sharesPreview(p)) << p->width();
    for (const PicturePtr& p : icns.getImages())
        EXPECT_TRUE(sharesPreview(p)) << p->width();
    for (const PicturePtr& p : icon.pictures())
        EXPECT_TRUE(sharesPreview(p)) << p->width();
}

TEST(Exports, FileNamesPrefixesAndTheFolder)
{
    const char* names[] = {"untitled-image-512x512.png", "untitled-image-256x256.png", "untitled-image-128x128.png",
                           "untitled-image-48x48.png",   "untitled-image-32x32.png",   "untitled-image-24x24.png",
                           "untitled-image-16x16.png"};
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        EXPECT_EQ(Exports::createImageFileName(IconSizes[i], IconSizes[i], "untitled"), names[i]);
    EXPECT_EQ(Exports::createImageFileName(48, 48, "my shop"), "my shop-image-48x48.png");

    // The longest name, "<prefix>-image-512x512.png", has 18 bytes more than the prefix: a
    // prefix of up to 237 bytes (UTF-8 counted in bytes) names files a folder can hold.
    std::string accented;
    for (int i = 0; i < 118; ++i)
        accented += "\u00E9";
    const std::string longest(237, 'a');
    for (const std::string& usable : {std::string("shop"), std::string("my shop"), std::string(".shop"),
                                      std::string("shop.."), std::string("-"), longest, accented + "a"})
        EXPECT_TRUE(Exports::isUsablePrefix(usable)) << usable;
    for (const std::string& refused :
         {std::string(""), std::string("."), std::string(".."), std::string("../x"), std::string("/abs"),
          std::string("a/b"), std::string("shop/"), longest + "a", accented + "\u00E9", std::string(300, 'x')})
        EXPECT_FALSE(Exports::isUsablePrefix(refused)) << refused;

    EXPECT_EQ(Exports::fileInFolder("/tmp/out", "a.png"), "/tmp/out/a.png");
    EXPECT_EQ(Exports::fileInFolder("/", "a.png"), "/a.png");
    for (const std::string_view bad :
         {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../a.png"),
          std::string_view("x/a.png"), std::string_view("a\0b", 3)})
        EXPECT_EQ(Exports::fileInFolder("/tmp/out", bad), "") << bad;
    EXPECT_EQ(Exports::fileInFolder("", "a.png"), "");
}

TEST(DocumentIcon, SixIconsInAnIconFamily)
{
    const DocumentIcon icon = icons({512, 256, 128, 48, 32, 24, 16})->documentIcon();

    // The ICNS file: its header, then elements for 16, 32, 48 and 128 (image and mask) and the
    // PNG elements of 256 and 512; nothing for 24.
    const Bytes icns = icon.icnsData();
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    EXPECT_EQ(ByteOrder::getBE32(icns, 4), icns.size());
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 8 <= icns.size(); at += ByteOrder::getBE32(icns, at + 4))
        types.emplace_back(icns.begin() + static_cast<std::ptrdiff_t>(at),
                           icns.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    EXPECT_EQ(types, (std::vector<std::string>{"is32", "s8mk", "il32", "l8mk", "ih32", "h8mk", "it32", "t8mk", "ic08",
                                               "ic09"}));
}

namespace {

// The thumbnail of a size as written: its picture with its mask.
PicturePtr writtenThumbnail(const std::string& folder, const char* size, const std::string& name)
{
    const auto bytes = readWholeFile(folder + "/" + size + "/" + name, 1u << 24);
    if (!bytes)
        return nullptr;
    return Png::decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}).valueOr(nullptr);
}

} // namespace

TEST(DocumentIcon, WritesItsThumbnailsOfEverySizeScaledFromTheLargest)
{
    TempDir dir;
    const std::string folder = (dir.path / "thumbnails").string();
    const DocumentIcon icon = icons({512, 256, 128, 48, 32, 24, 16})->documentIcon();
    ASSERT_TRUE(icon.writeThumbnails(folder, "icon.png", "file:///home/u/Icon.qlr", 1234));
    // Each thumbnail is the 512-pixel picture, scaled down with its mask.
    const Picture& largest = *icon.pictures().front();
    for (const auto& [name, side] : {std::pair{"normal", 128}, std::pair{"large", 256}, std::pair{"x-large", 512}}) {
        const PicturePtr thumb = writtenThumbnail(folder, name, "icon.png");
        ASSERT_TRUE(thumb) << name;
        EXPECT_EQ(thumb->width(), side);
        ASSERT_TRUE(thumb->mask()) << name;
        EXPECT_TRUE(*thumb == *scaled(largest, side, side)) << name;
    }
    // Only smaller pictures: the largest, as it is, in every size. No picture: no thumbnail.
    ASSERT_TRUE(icons({48, 16})->documentIcon().writeThumbnails(folder, "small.png", "file:///s.qlr", 1));
    for (const char* name : {"normal", "large", "x-large"}) {
        const PicturePtr thumb = writtenThumbnail(folder, name, "small.png");
        ASSERT_TRUE(thumb) << name;
        EXPECT_EQ(thumb->width(), 48) << name;
    }
    EXPECT_FALSE(icons({24})->documentIcon().writeThumbnails(folder, "24.png", "file:///t.qlr", 1));
    EXPECT_FALSE(icons({})->documentIcon().writeThumbnails(folder, "none.png", "file:///n.qlr", 1));
}
