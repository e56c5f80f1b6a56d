#include "platform/pixels/IconDirectory.h"
#include "platform/pixels/PngCodec.h"
#include "support/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Passed over as an image outside the file is, so that the whole ones still count.
        {"a bitmap declaring more than its bytes hold passed over",
         {{16, iconBitmap(16, 24, 0)}, {0, declaringSize(iconBitmap(1, 32, 0), 8000, 16000)}},
         0},
        {"only such a bitmap", {{0, declaringSize(iconBitmap(1, 32, 0), 8000, 16000)}}, std::nullopt},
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

// A file cut short gives the best of the images that lie whole within it; one whose directory
// is cut gives none. The entries read in order stop at the first image that does not lie whole
// within the file.
TEST(IconDirectory, AFileCutShortGivesItsBestWholeImage)
{
    const Bytes file = ico({{16, iconBitmap(16, 32, 0)}, {0, pngOf(256, true)}});
    const auto best = IconDirectory::bestImage(cut(file, file.size() - 1));
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->index, 0u);
    for (const std::size_t size : {std::size_t{6 + 16 + 8}, std::size_t{5}}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(IconDirectory::bestImage(cut(file, size)).has_value());
    }
    for (const std::size_t size : {file.size() - 1, std::size_t{6 + 16 + 8}, std::size_t{5}}) {
        SCOPED_TRACE(size);
        bool whole = true;
        IconDirectory::entries(cut(file, size), &whole);
        EXPECT_FALSE(whole);
    }
    bool whole = false;
    EXPECT_EQ(IconDirectory::entries(file, &whole).size(), 2u);
    EXPECT_TRUE(whole);
}

} // namespace
