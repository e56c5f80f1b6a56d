/*
 * Checks how iconObject reads ICO and ICNS data, how it behaves when that data is damaged, and how
 * BestIcon picks a picture. Files come either from the writers, for round trips and as raw
 * material for damage, or from the icns and ico helpers, which build files the writers would not
 * produce. Reading reports trouble through Error and ErrorMessage and keeps the pictures decoded
 * before the fault. Tests therefore check the error and the pictures separately, often on an
 * object that already held something.
 */
#include "IconTestSupport.h"
#include "files/iconObject.h"
#include "platform/base/ByteOrder.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace IconTest;

namespace {

// Starts from a new object, so whatever is set in the result comes from these bytes alone.
iconObject read(const Bytes& bytes)
{
    iconObject icon;
    icon.readIconData(bytes);
    return icon;
}

Bytes icns(const std::vector<std::pair<std::string, Bytes>>& elements)
{
    Bytes out{'i', 'c', 'n', 's', 0, 0, 0, 0};
    for (const auto& [code, data] : elements) {
        ByteOrder::putCode(out, code.c_str());
        // The length of an element includes its own 8-byte header.
        ByteOrder::putBE32(out, static_cast<std::uint32_t>(data.size() + 8));
        out.insert(out.end(), data.begin(), data.end());
    }
    // The total can be known only now, so it replaces the zeros put there at the start.
    ByteOrder::setBE32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// A one-entry ICO of a BITMAPINFOHEADER image with the given fields and data.
Bytes ico(std::int32_t width, std::int32_t height, std::uint32_t depth, std::uint8_t colourCount, const Bytes& data)
{
    Bytes out{0, 0, 1, 0, 1, 0};
    // The directory has one byte per side, so 256 would become 0 here. The bitmap header below
    // keeps the full 32-bit width.
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(colourCount);
    out.push_back(0);
    ByteOrder::putLE16(out, 1);
    ByteOrder::putLE16(out, depth);
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(40 + data.size()));
    // The image follows the 6-byte file header and the single 16-byte entry.
    ByteOrder::putLE32(out, 22);
    ByteOrder::putLE32(out, 40);
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(width));
    // The height is doubled because it covers the colour rows and the AND rows.
    ByteOrder::putLE32(out, static_cast<std::uint32_t>(2 * height));
    ByteOrder::putLE16(out, 1);
    ByteOrder::putLE16(out, depth);
    // The fields so far take 16 bytes, and these zeros fill the header up to the 40 it declares.
    out.insert(out.end(), 24, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A palette entry is four bytes in the order blue, green, red and an unused zero.
Bytes paletteOf(std::initializer_list<Color> colours)
{
    Bytes out;
    for (Color c : colours)
        out.insert(out.end(), {static_cast<std::uint8_t>(colorBlue(c)), static_cast<std::uint8_t>(colorGreen(c)),
                               static_cast<std::uint8_t>(colorRed(c)), 0});
    return out;
}

} // namespace

TEST(IconReader, ReadsBackTheIcoWriter)
{
    iconObject written = filledIcon();
    // The picture must come back in the 16-pixel slot with its height of 20, so a read that forced
    // squares would fail.
    written.small = Picture::create(16, 20, 0xABCDEF); // not square, no mask
    TempDir dir;
    ASSERT_TRUE(written.SaveAsIcon(dir / "icon"));
    iconObject icon(dir / "icon.ico");
    EXPECT_FALSE(icon.Error) << icon.ErrorMessage;
    EXPECT_EQ(icon.FileFormat, iconObject::FormatICO);
    // Pointers to members let one loop compare the same slot in the written and the read object.
    // The 12-pixel slot is missing because the ICO writer leaves it out, and it is checked to be
    // empty below.
    for (auto property : {&iconObject::ResolutionIndependant, &iconObject::Thumbnail, &iconObject::Huge,
                          &iconObject::Large, &iconObject::WindowsToolBar, &iconObject::small}) {
        ASSERT_TRUE(icon.*property);
        EXPECT_EQ(*(icon.*property), *(written.*property)) << (written.*property)->width();
    }
    EXPECT_FALSE(icon.tiny);
}

TEST(IconReader, ReadsBackTheIcnsElementWriter)
{
    iconObject written = filledIcon(false);
    const iconObject icon = read(written.icnsData());
    EXPECT_FALSE(icon.Error) << icon.ErrorMessage;
    EXPECT_EQ(icon.FileFormat, iconObject::FormatICNS);
    // The 24-pixel slot is not compared, since the ICNS writer has no element for it.
    for (auto property : {&iconObject::ResolutionIndependant, &iconObject::Thumbnail, &iconObject::Huge,
                          &iconObject::Large, &iconObject::small})
        EXPECT_EQ(*(icon.*property), *(written.*property));
}

TEST(IconReader, LeadingZerosOfRunLengthPlanesAreOptional)
{
    iconObject written;
    written.Thumbnail = iconPicture(128);
    const Bytes with = written.icnsData();
    Bytes without = with;
    // The file header and the first element header take 8 bytes each, so the element's data begins
    // at 16.
    without.erase(without.begin() + 16, without.begin() + 20); // the four zero bytes
    // The element is now four bytes shorter, and its length field has to agree or the next element
    // would be looked for in the wrong place.
    ByteOrder::setBE32(without, 12, ByteOrder::getBE32(with, 12) - 4);
    // The element starts at 8, so adding its length gives the start of the one after it, where the
    // file is cut.
    const std::size_t mask = 8 + ByteOrder::getBE32(without, 12);
    without.resize(mask); // drop "t8mk": colours only
    ByteOrder::setBE32(without, 4, static_cast<std::uint32_t>(without.size()));
    const iconObject a = read(with), b = read(without);
    ASSERT_TRUE(a.Thumbnail && b.Thumbnail);
    // Compares colours only, four bytes per pixel, because the two masks may differ: one file had
    // a mask element and the other has none.
    EXPECT_EQ(0, std::memcmp(a.Thumbnail->data(), b.Thumbnail->data(), 128 * 128 * 4));
    EXPECT_EQ(*b.Thumbnail->mask(), Picture(128, 128, Black)); // no mask element: opaque
}

TEST(IconReader, DecodesRunControls)
{
    Bytes planes{0x7F};
    for (int i = 0; i < 128; ++i)
        planes.push_back(static_cast<std::uint8_t>(i));
    // A control byte of 0x80 or more repeats the next value, the count being the byte minus 125:
    // 0x80 gives 3 and 0xFA gives 125. With the 128 literals before them they fill the 256 pixels
    // of the red plane.
    planes.insert(planes.end(), {0x80, 200, 0xFA, 201}); // red: 128 + 3 + 125
    // Each 0xFF repeats 130 times, making 260 values for 256 pixels. The last four must be dropped
    // and not run over into blue.
    planes.insert(planes.end(), {0xFF, 50, 0xFF, 51});   // green: 130 + 130, 4 past the end
    planes.insert(planes.end(), {0xFF, 7, 0xFF, 8});     // blue starts after them
    const iconObject icon = read(icns({{"is32", planes}}));
    ASSERT_FALSE(icon.Error) << icon.ErrorMessage;
    const Picture& p = *icon.small;
    EXPECT_EQ(p.pixel(5, 0), rgb(5, 50, 7));
    EXPECT_EQ(p.pixel(15, 7), rgb(127, 50, 7));
    // Pixel (1, 8) is number 129, in the red run of 200 and still in the first green run. Number
    // 130 is the first pixel of the second green and blue runs, and 131 the first of the red run
    // of 201.
    EXPECT_EQ(p.pixel(1, 8), rgb(200, 50, 7));
    EXPECT_EQ(p.pixel(2, 8), rgb(200, 51, 8));
    EXPECT_EQ(p.pixel(3, 8), rgb(201, 51, 8));
    EXPECT_EQ(p.pixel(15, 15), rgb(201, 51, 8));
}

TEST(IconReader, MaskElementsNeedTheirImage)
{
    iconObject icon;
    // A mask without its image is ignored and is not an error.
    icon.readIconData(icns({{"s8mk", Bytes(256, 0)}}));
    EXPECT_FALSE(icon.Error);
    EXPECT_FALSE(icon.small);
    // Mask after image: applied; grey 255 - byte.
    Bytes mask(256, 255);
    // The mask bytes are opacities: 255, 0 and 100 become the greys 00, FF and 9B, the last being
    // 255 - 100 = 155.
    mask[1] = 0;
    mask[2] = 100;
    // In each plane 0xFF repeats a value 130 times and 0xFB 126 times, 256 pixels in all.
    icon.readIconData(icns({{"is32", {0xFF, 1, 0xFB, 1, 0xFF, 2, 0xFB, 2, 0xFF, 3, 0xFB, 3}}, {"s8mk", mask}}));
    ASSERT_TRUE(icon.small);
    EXPECT_EQ(icon.small->pixel(0, 0), rgb(1, 2, 3));
    EXPECT_EQ(PixelArt::greys(*icon.small->mask())[0].substr(0, 8), "00 FF 9B");
}

TEST(IconReader, IcoPalettesAndDepths)
{
    // 4-bit 16x1: indexes 0 1 2 3, then 15 twelve times; pixels 4 to 7 transparent.
    // With colour count 0 the whole palette of 16 is read; with 4, index 15 reads as black.
    iconObject icon;
    for (std::uint8_t count : {0, 4}) {
        // These four colours are all the palette there is when the count is 4. With a count of 0
        // the reader takes 16 entries from the file, so twelve more must follow.
        Bytes four = paletteOf({0xFF0000, 0x00FF00, 0x0000FF, 0x123456});
        if (count == 0)
            four.insert(four.end(), 12 * 4, 0xEE);
        // Each byte holds two pixels, the left one in the high half: 0x01 and 0x23 are the indexes
        // 0 to 3. The row's 8 bytes need no padding, while its 16 AND bits are padded to four
        // bytes.
        four.insert(four.end(), {0x01, 0x23, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0b00001111, 0, 0, 0});
        icon.readIconData(ico(16, 1, 4, count, four));
        ASSERT_FALSE(icon.Error) << icon.ErrorMessage;
        ASSERT_TRUE(icon.small);
        // The question marks are colours that have no letter: 0x123456 in both cases, and the grey
        // 0xEEEEEE only where the full palette is read.
        EXPECT_EQ(PixelArt::art(*icon.small)[0], count == 0 ? "rgb?????????????" : "rgb?############");
        EXPECT_EQ(icon.small->pixel(3, 0), 0x123456u);
        EXPECT_EQ(icon.small->pixel(15, 0), count == 0 ? 0xEEEEEEu : Black);
        EXPECT_EQ(PixelArt::greys(*icon.small->mask())[0], "00 00 00 00 FF FF FF FF 00 00 00 00 00 00 00 00");
    }

    // 1-bit 16x1 with two colours and its AND bitmap; colour count 1: index 1 reads as black.
    Bytes one = paletteOf({0x00FF00});
    // Pixels 0, 2 and 15 have index 1, beyond the one colour given, and read as black; pixel 1 has
    // index 0 and is green. The AND row after it makes the first two pixels transparent, whatever
    // their colour.
    one.insert(one.end(), {0b10100000, 0b00000001, 0, 0});
    one.insert(one.end(), {0b11000000, 0, 0, 0});
    icon.readIconData(ico(16, 1, 1, 1, one));
    ASSERT_FALSE(icon.Error) << icon.ErrorMessage;
    ASSERT_TRUE(icon.small);
    EXPECT_EQ(icon.small->height(), 1);
    EXPECT_EQ(icon.small->pixel(0, 0), Black);
    EXPECT_EQ(icon.small->pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(icon.small->pixel(15, 0), Black);
    EXPECT_EQ(PixelArt::greys(*icon.small->mask())[0].substr(0, 8), "FF FF 00");

    // 8-bit 16x2 (not square: its own height), full palette of 256.
    Bytes eight;
    // Blue equals the index, so a pixel's colour shows directly which index was read for it.
    for (int i = 0; i < 256; ++i)
        eight.insert(eight.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
    // Rows are 16 bytes, already a multiple of four. The first row written holds the indexes 0 to
    // 15 and is the bottom one, so pixel (3, 0) at the top has index 16 + 3 = 19.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 16; ++x)
            eight.push_back(static_cast<std::uint8_t>(row * 16 + x));
    eight.insert(eight.end(), 8, 0);
    icon.readIconData(ico(16, 2, 8, 0, eight));
    ASSERT_FALSE(icon.Error) << icon.ErrorMessage;
    EXPECT_EQ(icon.small->height(), 2);
    EXPECT_EQ(icon.small->pixel(3, 1), rgb(0, 0, 3)); // bottom row first
    EXPECT_EQ(icon.small->pixel(3, 0), rgb(0, 0, 19));
}

TEST(IconReader, UndecodedDepthsAndOversizeEntriesAreSkipped)
{
    const auto kept = iconPicture(16);
    struct Case {
        const char* what;
        Bytes file;
    };
    // The directory entry still says 16 while the bitmap header is changed to 300, stored as 44
    // and 1. The size in the header must be checked too.
    Bytes wide = ico(16, 16, 32, 0, Bytes(16 * 16 * 4, 0));
    wide[22 + 4] = 300 % 256; // the header's width, little-endian
    wide[22 + 5] = 300 / 256;
    Bytes bigPng = Png::encode(Picture(512, 512));
    // The entry's sides are 0, meaning 256, but the PNG inside is 512 pixels wide and high.
    Bytes pngIco{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    ByteOrder::putLE32(pngIco, static_cast<std::uint32_t>(bigPng.size()));
    ByteOrder::putLE32(pngIco, 22);
    pngIco.insert(pngIco.end(), bigPng.begin(), bigPng.end());
    const Case cases[] = {{"24-bit", ico(16, 16, 24, 0, Bytes(16 * 16 * 3 + 64, 0))},
                          {"width 300", wide},
                          {"512 px PNG", pngIco},
                          {"JPEG 2000 ic08", icns({{"ic08", {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10}}})}};
    for (const Case& c : cases) {
        iconObject icon;
        // Both slots are filled beforehand, and the comparisons below are of pointers, so a
        // skipped entry must neither replace nor clear a picture that is already there.
        icon.small = kept;
        icon.ResolutionIndependant = kept;
        icon.readIconData(c.file);
        EXPECT_TRUE(icon.Error) << c.what;
        EXPECT_FALSE(icon.ErrorMessage.empty()) << c.what;
        EXPECT_EQ(icon.small, kept) << c.what;
        EXPECT_EQ(icon.ResolutionIndependant, kept) << c.what;
    }
    // A header width over 256 is refused before anything is allocated.
    Bytes huge = ico(0, 16, 32, 0, {});
    huge[22 + 7] = 0x10; // 2^28 pixels wide
    iconObject icon;
    icon.readIconData(huge);
    EXPECT_TRUE(icon.Error);
}

TEST(IconReader, DamagedFilesKeepWhatWasRead)
{
    iconObject good;
    good.small = iconPicture(16);
    good.Large = iconPicture(32);
    const Bytes icnsFile = good.icnsData();
    const Bytes icoFile = good.icoData();
    // ICNS holds "il32", "l8mk", "is32", "s8mk"; ICO the 16 then the 32-pixel entry.
    const std::size_t l8mk = 8 + ByteOrder::getBE32(icnsFile, 12);

    struct Case {
        const char* what;
        Bytes file;
        bool small, large; // which pictures were read before the damage
    };
    std::vector<Case> cases;
    // Lengths 0 and 7 are shorter than the element's own header, and the third reaches far past
    // the end of the file. The 16-pixel elements after the damaged one are not read.
    for (std::uint32_t length : {0u, 7u, 0x7FFFFFFFu}) {
        Bytes b = icnsFile;
        ByteOrder::setBE32(b, l8mk + 4, length);
        cases.push_back({"ICNS element length", b, false, true});
    }
    // The missing ten bytes belong to the last mask, so the colours of both pictures were
    // complete.
    cases.push_back({"ICNS cut inside an element", Bytes(icnsFile.begin(), icnsFile.end() - 10), true, true});
    cases.push_back({"ICNS cut inside a header",
                     Bytes(icnsFile.begin(), icnsFile.begin() + static_cast<std::ptrdiff_t>(l8mk) + 3), false, true});
    // Cut where an element ends: only the header's file length shows that the rest is missing.
    cases.push_back({"ICNS cut between elements",
                     Bytes(icnsFile.begin(), icnsFile.begin() + static_cast<std::ptrdiff_t>(l8mk) + 8 + 32 * 32), false,
                     true});
    cases.push_back({"ICNS without its length", Bytes{'i', 'c', 'n', 's', 0}, false, false});
    {
        Bytes b = icnsFile; // run-length planes that end too early: one value per two bytes
        // Each pair of zeros decodes to a single value, so the 3168 data bytes give 1584 values
        // where three planes of 32 by 32 need 3072. The undamaged 16-pixel element after it is not
        // read either.
        std::fill(b.begin() + 16, b.begin() + static_cast<std::ptrdiff_t>(l8mk), 0);
        cases.push_back({"ICNS planes short", b, false, false});
    }
    {
        Bytes b = icoFile; // the second entry's offset past the end
        // The second entry starts at 6 + 16, and its offset field is 12 bytes into it. ICO files
        // store the smallest picture first, so the 16-pixel one has been read by then.
        ByteOrder::setBE32(b, 6 + 16 + 12, 0x00FFFFFF);
        cases.push_back({"ICO offset", b, true, false});
    }
    {
        Bytes b = icoFile; // the second entry's size past the end
        b[6 + 16 + 8] = 0xFF;
        b[6 + 16 + 11] = 0x7F;
        cases.push_back({"ICO size", b, true, false});
    }
    {
        Bytes b = icoFile; // the second entry's size too small for its bitmaps
        // The value is written big-endian into a little-endian field, so the reader sees 4096. The
        // 32-pixel image needs 40 + 4096 + 128 = 4264.
        ByteOrder::setBE32(b, 6 + 16 + 8, 0x00100000);
        cases.push_back({"ICO size short", b, true, false});
    }
    {
        Bytes b = icoFile; // more entries than the directory holds
        // The two real entries come first, so both pictures are read before the false ones cause
        // the error.
        b[4] = 200;
        cases.push_back({"ICO count", b, true, true});
    }
    for (const Case& c : cases) {
        const iconObject icon = read(c.file);
        EXPECT_TRUE(icon.Error) << c.what;
        EXPECT_EQ(icon.ErrorMessage, "damaged file") << c.what;
        EXPECT_EQ(icon.small != nullptr, c.small) << c.what;
        EXPECT_EQ(icon.Large != nullptr, c.large) << c.what;
        if (icon.Large) { // its colours at least (its mask element may be the damaged part)
            EXPECT_EQ(0, std::memcmp(icon.Large->data(), good.Large->data(), 32 * 32 * 4)) << c.what;
        }
    }
}

TEST(IconReader, DecodesAtMostItsPixelAllowance)
{
    // Directory entries that all point at the same 256-pixel image: one more than the
    // allowance holds.
    iconObject one;
    one.ResolutionIndependant = Picture::create(256, 256, 0x123456);
    const Bytes image = [&] {
        // Everything after the file header and the single entry is the image itself, header and
        // bitmaps.
        const Bytes b = one.icoData();
        return Bytes(b.begin() + 22, b.end());
    }();
    // The allowance is counted in decoded pixels, so entries that share the same bytes still use
    // it up one by one.
    const std::uint32_t entries = iconObject::MaxPixelsRead / (256 * 256) + 1;
    Bytes shared{0, 0, 1, 0};
    ByteOrder::putLE16(shared, entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        shared.insert(shared.end(), {0, 0, 0, 0, 1, 0, 32, 0});
        ByteOrder::putLE32(shared, static_cast<std::uint32_t>(image.size()));
        // The images begin after the whole directory, and each entry gives this one offset.
        ByteOrder::putLE32(shared, 6 + 16 * entries);
    }
    shared.insert(shared.end(), image.begin(), image.end());

    // PNG elements of 1024 pixels packed into a few kilobytes each.
    const Bytes bigPng = Png::encode(Picture(1024, 1024));
    std::vector<std::pair<std::string, Bytes>> elements(iconObject::MaxPixelsRead / (1024 * 1024) + 1,
                                                        {"ic08", bigPng});

    for (const Bytes& file : {shared, icns(elements)}) {
        const iconObject icon = read(file);
        EXPECT_TRUE(icon.Error);
        // Reaching the allowance has a message of its own and is not reported as a damaged file.
        EXPECT_EQ(icon.ErrorMessage, "Some icons in this file could not be read.");
        ASSERT_TRUE(icon.ResolutionIndependant); // what fitted was read
    }
    // With one element less the pixels fit the allowance, so the limit itself is still accepted.
    elements.pop_back();
    EXPECT_FALSE(read(icns(elements)).Error);
}

TEST(IconReader, EveryCutOfAFileIsSafe)
{
    iconObject good;
    good.small = iconPicture(16);
    good.Huge = iconPicture(48);
    for (const Bytes& file : {good.icnsData(), good.icoData()})
        for (std::size_t n = 0; n < file.size(); n += 7) {
            const iconObject icon = read(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
            ASSERT_TRUE(icon.Error) << n;
        }
}

TEST(IconReader, UnreadableAndUnknownFiles)
{
    TempDir dir;
    iconObject icon;
    // Set beforehand to tell the two failures apart: a file that cannot be opened leaves the
    // format alone, while one that is opened but not recognised resets it to FormatNone.
    icon.FileFormat = iconObject::FormatICO;
    icon.OpenAsIcon(dir / "missing.ico");
    EXPECT_TRUE(icon.Error);
    EXPECT_EQ(icon.ErrorMessage, "Unable to open the file");
    EXPECT_EQ(icon.FileFormat, iconObject::FormatICO);

    const std::string text = dir / "notes.txt";
    writeBytes(text, Bytes{'h', 'e', 'l', 'l', 'o'});
    icon.OpenAsIcon(text);
    EXPECT_TRUE(icon.Error);
    EXPECT_EQ(icon.ErrorMessage, "Don't understand the format of this file.");
    EXPECT_EQ(icon.FileFormat, iconObject::FormatNone);
}

TEST(BestIcon, ExactOrScaled)
{
    iconObject icon;
    EXPECT_FALSE(icon.BestIcon(16));
    icon.Thumbnail = iconPicture(128);
    icon.Large = iconPicture(32);
    // A copy, not the mask itself, so that scaling which changed the stored mask would be noticed.
    const auto maskBefore = icon.Thumbnail->mask()->clone();

    EXPECT_EQ(icon.BestIcon(32), icon.Large); // the stored picture itself
    // There is no 64-pixel picture, so the next larger one, 128, is scaled down. For 20 below, it
    // is 32 and not 128, the nearest one above.
    const PicturePtr p64 = icon.BestIcon(64);
    ASSERT_TRUE(p64);
    EXPECT_EQ(*p64, *scaled(*icon.Thumbnail, 64, 64));
    EXPECT_EQ(*icon.Thumbnail->mask(), *maskBefore);
    EXPECT_EQ(*icon.BestIcon(20), *scaled(*icon.Large, 20, 20));
    EXPECT_EQ(*icon.BestIcon(512), *scaled(*icon.Thumbnail, 512, 512)); // the largest set

    // Adding a 256-pixel picture moves the choice to it for 512, as the largest, and for 200, as
    // the only one that is big enough.
    icon.ResolutionIndependant = iconPicture(256);
    EXPECT_EQ(*icon.BestIcon(512), *scaled(*icon.ResolutionIndependant, 512, 512));
    EXPECT_EQ(*icon.BestIcon(200), *scaled(*icon.ResolutionIndependant, 200, 200));

    iconObject onlySmall;
    onlySmall.small = iconPicture(16);
    // With nothing larger to scale down, the 16-pixel picture is enlarged.
    EXPECT_EQ(*onlySmall.BestIcon(20), *scaled(*onlySmall.small, 20, 20));
    onlySmall.small->removeMask();
    const PicturePtr unmasked = onlySmall.BestIcon(8);
    ASSERT_TRUE(unmasked->mask()); // every picture handed out has a mask
    EXPECT_EQ(*unmasked->mask(), Picture(8, 8, Black));

    // Sizes from 1 to 1024 are served; anything outside gives null, even though the object has
    // pictures.
    for (std::int32_t size : {0, -5, 1025})
        EXPECT_FALSE(icon.BestIcon(size)) << size;
    EXPECT_TRUE(icon.BestIcon(1024));
    EXPECT_TRUE(icon.BestIcon(1));
}
