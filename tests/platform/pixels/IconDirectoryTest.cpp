#include "platform/pixels/IconDirectory.h"
#include "platform/pixels/PngCodec.h"
#include "support/PictureFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace PictureFiles;

Bytes pngOf(std::int32_t side, bool withMask)
{
    auto picture = Picture::create(side, side, 0xFF0000);
    if (withMask)
        picture->ensureMask();
    return Png::encode(*picture);
}

// An icon file gives its largest image, of equal sizes the one with the most colour depth, the
// first of equals; an image's own header tells its size and depth, whatever its entry says.
TEST(IconDirectory, TheBestImageIsTheLargestThenTheDeepest)
{
    const struct {
        const char* what;
        std::vector<IconImage> images;
        std::optional<std::size_t> best;
    } cases[] = {
        {"the largest last, as the program writes them",
         {{16, pngOf(16, true)}, {32, iconBitmap(32, 32, 0)}, {0, pngOf(256, true)}},
         2},
        {"the largest first", {{48, iconBitmap(48, 8, 0)}, {16, iconBitmap(16, 32, 0)}}, 0},
        {"of equal sizes the deepest",
         {{32, iconBitmap(32, 4, 0)}, {32, iconBitmap(32, 32, 0)}, {32, iconBitmap(32, 8, 0)}},
         1},
        {"a PNG with alpha over one without", {{32, pngOf(32, false)}, {32, pngOf(32, true)}}, 1},
        {"equals: the first", {{32, iconBitmap(32, 8, 0)}, {32, iconBitmap(32, 8, 0xFF)}}, 0},
        {"an entry that lies about its size", {{16, iconBitmap(48, 4, 0)}, {48, iconBitmap(32, 32, 0)}}, 0},
        {"an image of no known form passed over",
         {{0, text("not an image, but long enough to hold a header.")}, {16, iconBitmap(16, 1, 0)}},
         1},
        {"only images of no known form", {{16, Bytes(64, 0)}}, std::nullopt},
        {"no images", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = ico(c.images);
        const std::optional<IconDirectory::Entry> best = IconDirectory::bestImage(file);
        ASSERT_EQ(best.has_value(), c.best.has_value());
        if (best) {
            EXPECT_EQ(best->index, *c.best);
            EXPECT_TRUE(std::equal(best->image.begin(), best->image.end(), c.images[*c.best].bytes.begin(),
                                   c.images[*c.best].bytes.end()));
        }
    }
}

// A file cut short (its directory, or any image, not whole within it) gives no image, not the
// best of what is left.
TEST(IconDirectory, AFileCutShortGivesNoImage)
{
    const Bytes file = ico({{16, iconBitmap(16, 32, 0)}, {0, pngOf(256, true)}});
    for (const std::size_t size : {file.size() - 1, std::size_t{6 + 16 + 8}, std::size_t{5}}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(IconDirectory::bestImage(cut(file, size)).has_value());
        bool whole = true;
        IconDirectory::entries(cut(file, size), &whole);
        EXPECT_FALSE(whole);
    }
    bool whole = false;
    EXPECT_EQ(IconDirectory::entries(file, &whole).size(), 2u);
    EXPECT_TRUE(whole);
}

} // namespace
