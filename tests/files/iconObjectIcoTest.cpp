/*
 * Checks the ICO bytes and the way SaveAsIcon puts icon files on disk. The first tests call
 * icoData and compare directory entries, bitmap headers, colours and AND bits with values worked
 * out by hand or rebuilt from the pictures. The later ones save into a temporary folder and look
 * at three things together: the return value, the Error and ErrorMessage fields, and what is left
 * in the folder. A failed save must leave an existing file as it was.
 */
#include "IconTestSupport.h"
#include "files/iconObject.h"
#include "platform/base/ByteOrder.h"
#include "support/FileSizeLimit.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace IconTest;

namespace {

std::uint32_t le16(const Bytes& b, std::size_t at)
{
    return ByteOrder::getLE16(b, at);
}
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return ByteOrder::getLE32(b, at);
}

PicturePtr withMaskArt(const PixelArt::Art& picture, const PixelArt::Art& mask)
{
    auto p = PixelArt::picture(picture);
    // The letters a and b are the greys 127 and 128, on either side of the point where a pixel's
    // AND bit changes.
    p->setMask(PixelArt::picture(mask, {{'#', grey(0)}, {'a', grey(127)}, {'b', grey(128)}, {'.', grey(255)}}));
    return p;
}

} // namespace

TEST(IcoWriter, WritesAnEightByTwoIconByteForByte)
{
    iconObject icon;
    // The masks give the AND bytes by hand: the top row "#ab.####" sets only the bits of b and the
    // dot, 00110000 or 0x30, and the bottom row "#......." sets all but the first, 0x7F.
    icon.small = withMaskArt({"rgb#.rgb", "########"}, {"#ab.####", "#......."});
    const Bytes expected = [] {
        // The bitmap header gives the height as 4, twice the real 2, because it counts the colour
        // rows and the AND rows together. Its image size of 72 is 64 colour bytes plus 8 AND
        // bytes.
        Bytes b = {0,  0, 1, 0, 1, 0,                                    // header: reserved, icon, 1 image
                   8,  2, 0, 0, 1, 0, 32, 0, 112, 0, 0, 0, 22, 0, 0,  0, // entry: 40 + 64 + 8 bytes at 22
                   40, 0, 0, 0, 8, 0, 0,  0, 4,   0, 0, 0, 1,  0, 32, 0, 0, 0, 0, 0, 72, 0, 0, 0};
        // The 24 header bytes above and these 16 zeros make up the header's 40 bytes.
        b.insert(b.end(), 16, 0);
        // Colour rows, bottom first: blue, green, red, alpha.
        b.insert(b.end(), {0, 0, 0, 255});
        // The other seven pixels of the bottom row are black with a white mask, so their alpha is
        // 0 as well.
        for (int i = 0; i < 7; ++i)
            b.insert(b.end(), {0, 0, 0, 0});
        // Alpha is 255 minus the grey, so the green pixel under a gets 128 and the blue one under
        // b gets 127. The black pixel after them is fully transparent, and the white one is
        // opaque.
        b.insert(b.end(), {0,   0,   255, 255, 0, 255, 0,   128, 255, 0,   0, 127, 0,   0, 0, 0,
                           255, 255, 255, 255, 0, 0,   255, 255, 0,   255, 0, 255, 255, 0, 0, 255});
        // AND rows, bottom first, padded to four bytes: grey 128 and above is transparent.
        b.insert(b.end(), {0x7F, 0, 0, 0, 0x30, 0, 0, 0});
        return b;
    }();
    EXPECT_EQ(icon.icoData(), expected);
}

TEST(IcoWriter, MaskGreysGiveAlphaAndAndBits)
{
    struct Case {
        int grey, alpha;
        bool transparent;
    };
    // Greys 127 and 128 differ by one step in alpha but fall on different sides for the AND bit.
    for (const Case c : {Case{0, 255, false}, Case{127, 128, false}, Case{128, 127, true}, Case{255, 0, true}}) {
        iconObject icon;
        icon.small = Picture::create(8, 1, 0x123456);
        icon.small->setMask(Picture::create(8, 1, grey(c.grey)));
        const Bytes b = icon.icoData();
        // Pixel data starts after the 6-byte file header, one 16-byte entry and the 40-byte bitmap
        // header. Eight pixels take 32 bytes, so the single AND byte that matters is at 32.
        const std::size_t image = 22 + 40;
        EXPECT_EQ(b[image + 3], c.alpha) << "grey " << c.grey;
        EXPECT_EQ(b[image + 32], c.transparent ? 0xFF : 0x00) << "grey " << c.grey;
    }
}

TEST(IcoWriter, LaysOutAllSixSizes)
{
    iconObject icon = filledIcon();
    const Bytes b = icon.icoData();
    ASSERT_EQ(le16(b, 4), 6u);
    const PicturePtr source[] = {icon.small, icon.WindowsToolBar, icon.Large,
                                 icon.Huge,  icon.Thumbnail,      icon.ResolutionIndependant};
    const std::uint32_t sizes[] = {16, 24, 32, 48, 128, 256};
    // AND rows hold one bit per pixel and are padded to four bytes: 48 pixels need 6 bytes, are
    // padded to 8, and over 48 rows make 384.
    const std::uint32_t masks[] = {64, 96, 128, 384, 2048, 8192};
    // The first image follows the file header and six entries: 6 + 6 * 16 = 102.
    std::uint32_t offset = 102;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t e = 6 + 16 * i;
        const std::uint32_t s = sizes[i];
        SCOPED_TRACE(s);
        // A side is a single byte in the directory, so 256 is written as 0.
        EXPECT_EQ(b[e], s % 256);
        EXPECT_EQ(b[e + 1], s % 256);
        EXPECT_EQ(b[e + 2], 0);
        EXPECT_EQ(le16(b, e + 4), 1u);
        EXPECT_EQ(le16(b, e + 6), 32u);
        const std::uint32_t bytes = 40 + s * s * 4 + masks[i];
        EXPECT_EQ(le32(b, e + 8), bytes);
        EXPECT_EQ(le32(b, e + 12), offset);
        EXPECT_EQ(le32(b, offset), 40u);
        EXPECT_EQ(le32(b, offset + 4), s);
        EXPECT_EQ(le32(b, offset + 8), 2 * s);
        EXPECT_EQ(le32(b, offset + 20), s * s * 4 + masks[i]);
        // The bitmaps, bottom row first: blue, green, red, alpha; then the AND rows with
        // their pad bytes (grey 128 and above transparent).
        const Picture& p = *source[i];
        const Picture& m = *p.mask();
        Bytes bitmaps;
        for (std::int32_t y = p.height() - 1; y >= 0; --y)
            for (std::int32_t x = 0; x < p.width(); ++x) {
                const Color c = p.pixel(x, y);
                bitmaps.insert(bitmaps.end(),
                               {static_cast<std::uint8_t>(colorBlue(c)), static_cast<std::uint8_t>(colorGreen(c)),
                                static_cast<std::uint8_t>(colorRed(c)),
                                static_cast<std::uint8_t>(255 - colorRed(m.pixel(x, y)))});
            }
        // This is the padded length of a row, for instance 96 / 24 = 4 bytes where the pixels fill
        // only 3.
        const std::uint32_t rowBytes = masks[i] / s;
        for (std::int32_t y = p.height() - 1; y >= 0; --y)
            for (std::uint32_t k = 0; k < rowBytes; ++k) {
                std::uint8_t bits = 0;
                // The test against the width leaves pad bits at zero. For 24 pixels the fourth
                // byte would start at x = 24, so the loop does not run and the byte stays 0.
                for (std::int32_t x = static_cast<std::int32_t>(8 * k);
                     x < static_cast<std::int32_t>(8 * k + 8) && x < p.width(); ++x)
                    if (colorRed(m.pixel(x, y)) >= 128)
                        bits |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                bitmaps.push_back(bits);
            }
        EXPECT_TRUE(std::equal(bitmaps.begin(), bitmaps.end(), b.begin() + offset + 40, b.begin() + offset + bytes));
        offset += bytes;
    }
    // Each image begins where the one before it ended, and the file ends with the last one.
    EXPECT_EQ(b.size(), offset);
}

TEST(IcoWriter, EmptyTinyAndOutOfRangePictures)
{
    iconObject icon;
    // Without pictures there is still a header, with an image count of 0.
    EXPECT_EQ(icon.icoData(), (Bytes{0, 0, 1, 0, 0, 0}));
    icon.tiny = iconPicture(12);
    EXPECT_EQ(icon.icoData(), (Bytes{0, 0, 1, 0, 0, 0}));
    // A side the directory cannot hold is left out rather than written corrupt.
    icon.ResolutionIndependant = Picture::create(300, 300);
    // Only the height is over the limit here, by one pixel; either side is enough to leave the
    // picture out.
    icon.Thumbnail = Picture::create(128, 257);
    icon.Huge = Picture::create(0, 0);
    icon.small = iconPicture(16);
    const Bytes b = icon.icoData();
    EXPECT_EQ(le16(b, 4), 1u);
    EXPECT_EQ(b[6], 16);
    // The one image left takes 40 + 1024 + 64 = 1128 bytes.
    EXPECT_EQ(b.size(), 22u + 1128u);
}

TEST(IcoWriter, PictureWithoutMaskIsOpaque)
{
    iconObject icon;
    icon.small = Picture::create(16, 16, 0x102030);
    const Bytes b = icon.icoData();
    EXPECT_EQ(b[22 + 40 + 3], 255);
    EXPECT_EQ(b[22 + 40 + 1024], 0); // AND bits clear
    // Checked after the write: the picture object itself has a mask by now, not just the bytes
    // written from it.
    EXPECT_TRUE(icon.small->mask());
}

TEST(IcoWriter, NamesTheFile)
{
    struct Case {
        const char* picked;
        std::int32_t format;
        const char* written;
    };
    // Format 2 is ICO and 1 is ICNS. An extension that already fits is kept in the spelling it was
    // given, whatever its case; otherwise the right one is added after the name, even after
    // another extension.
    const Case cases[] = {{"icon", 2, "icon.ico"},         {"icon.ico", 2, "icon.ico"}, {"icon.ICO", 2, "icon.ICO"},
                          {"icon.png", 2, "icon.png.ico"}, {"icon", 1, "icon.icns"},    {"icon.Icns", 1, "icon.Icns"},
                          {"icon.ico", 1, "icon.ico.icns"}};
    for (const Case& c : cases) {
        TempDir dir;
        iconObject icon;
        icon.small = iconPicture(16);
        icon.FileFormat = c.format;
        EXPECT_TRUE(icon.SaveAsIcon(dir / c.picked)) << c.picked;
        EXPECT_FALSE(icon.Error);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        // Comparing the whole folder listing also shows that the save leaves no second or
        // temporary file behind.
        EXPECT_EQ(names, std::vector<std::string>{c.written}) << c.picked;
    }
}

TEST(IcoWriter, ReplacesALongerFileWhole)
{
    TempDir dir;
    const std::string path = dir / "icon.ico";
    // The old file is far longer than the 22 + 1128 = 1150 bytes that replace it, so a write that
    // did not shorten the file would leave old bytes at the end.
    writeBytes(path, Bytes(100000, 0xAB));
    iconObject icon;
    icon.small = iconPicture(16);
    icon.FileFormat = iconObject::FormatICO;
    ASSERT_TRUE(icon.SaveAsIcon(path));
    EXPECT_EQ(readBytes(path), icon.icoData());
}

TEST(IcoWriter, UnknownFormatTouchesNothing)
{
    // The values lie just outside the two known formats, 1 and 2, and the folder must still be
    // empty afterwards.
    for (std::int32_t format : {0, 3, -1}) {
        TempDir dir;
        iconObject icon;
        icon.small = iconPicture(16);
        icon.FileFormat = format;
        EXPECT_FALSE(icon.SaveAsIcon(dir / "icon"));
        EXPECT_TRUE(icon.Error);
        EXPECT_EQ(icon.ErrorMessage, "Cannot save a file in an unknown format");
        EXPECT_TRUE(fs::is_empty(dir.path));
    }
}

TEST(IcoWriter, ErrorIsResetByEachSave)
{
    TempDir dir;
    iconObject icon;
    icon.small = iconPicture(16);
    // No format has been chosen yet, so this save fails and leaves an error for the next one to
    // clear.
    EXPECT_FALSE(icon.SaveAsIcon(dir / "icon"));
    ASSERT_TRUE(icon.Error);
    icon.FileFormat = iconObject::FormatICO;
    EXPECT_TRUE(icon.SaveAsIcon(dir / "icon"));
    EXPECT_FALSE(icon.Error);
    EXPECT_EQ(icon.ErrorMessage, "");
}

TEST(IcoWriter, AFileWithoutAPictureIsNotWritten)
{
    // Pictures of no size the format writes: the ICO file would list no image and the ICNS
    // file hold no element, which readers refuse or show as nothing.
    TempDir dir;
    writeBytes(dir / "old.ico", Bytes{7});
    struct Case {
        std::int32_t format;
        const char* name;
        const char* reason;
    } const cases[] = {
        {iconObject::FormatICO, "old.ico",
         "An ICO file holds the 256, 128, 48, 32, 24 and 16 pixel icons; none of them has a picture."},
        {iconObject::FormatICNS, "new.icns",
         "An ICNS file holds the 256, 128, 48, 32 and 16 pixel icons; none of them has a picture."},
    };
    for (const Case& c : cases) {
        iconObject icon;
        // The 12-pixel picture belongs to neither format, so it does not count as something to
        // write.
        icon.tiny = iconPicture(12);
        icon.FileFormat = c.format;
        if (c.format == iconObject::FormatICO)
            icon.ResolutionIndependant = Picture::create(300, 300); // no side the directory can hold
        else
            icon.WindowsToolBar = iconPicture(24); // an ICO size only
        EXPECT_FALSE(icon.SaveAsIcon(dir / c.name)) << c.name;
        EXPECT_TRUE(icon.Error);
        EXPECT_EQ(icon.ErrorMessage, c.reason);
    }
    // The refusal comes before the destination is touched, so the old file keeps its one byte.
    EXPECT_EQ(readBytes(dir / "old.ico"), Bytes{7});
    EXPECT_FALSE(fs::exists(dir / "new.icns"));
}

TEST(IcoWriter, UnwritableDestinationIsAnError)
{
    TempDir dir;
    writeBytes(dir / "file", Bytes{1, 2, 3});
    iconObject icon;
    icon.small = iconPicture(16);
    icon.FileFormat = iconObject::FormatICO;
    EXPECT_FALSE(icon.SaveAsIcon(dir / "file/icon.ico")); // the folder is a regular file
    EXPECT_TRUE(icon.Error);
    EXPECT_EQ(icon.ErrorMessage, "\u201Cicon.ico\u201D could not be saved: not a directory.");
    // A path that ends in a slash names no file, and this is reported with a different message
    // from a failure of the file system.
    EXPECT_FALSE(icon.SaveAsIcon(dir.path.string() + "/"));
    EXPECT_EQ(icon.ErrorMessage, "Unable to create the output stream");
}

TEST(IcoWriter, AWriteCutShortLeavesTheOldFile)
{
    // A file-size limit stops the write part-way, even for root.
    TempDir dir;
    const std::string path = dir / "icon.ico";
    const Bytes old{'o', 'l', 'd'};
    writeBytes(path, old);
    iconObject icon = filledIcon();
    bool ok = true;
    {
        // The limit holds only inside this block, so the checks after it are not affected. The
        // 256-pixel image alone needs 40 + 262144 + 8192 bytes, far more than 4096.
        const FileSizeLimit limit(4096);
        ok = icon.SaveAsIcon(path);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(icon.Error);
    EXPECT_EQ(icon.ErrorMessage, "\u201Cicon.ico\u201D could not be saved: the file is too large.");
    EXPECT_EQ(readBytes(path), old);
    // A single entry in the folder means the partly written data was removed too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}
