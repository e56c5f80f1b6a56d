/*
 * Checks the bytes that icnsData produces, down to single control bytes and mask values.
 * elementsOf splits a finished file into its elements and verifies on the way that they fill it
 * without gaps; the tests then look into the data at the offsets it reports. The 256-pixel picture
 * is expected as one element with opacity beside each pixel's colours, the smaller ones as
 * run-length coded colour planes followed by a separate mask element.
 */
#include "IconTestSupport.h"
#include "files/iconObject.h"
#include "platform/base/ByteOrder.h"

#include <gtest/gtest.h>

using namespace IconTest;

namespace {

struct Element {
    std::string code;
    std::size_t offset; // of the element's data
    // As stored in the file, so it includes the element's own 8-byte header; the data is 8 bytes
    // shorter.
    std::uint32_t length;
};

// The elements of an ICNS file, checking that they tile the file exactly.
std::vector<Element> elementsOf(const Bytes& b)
{
    std::vector<Element> out;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "icns");
    EXPECT_EQ(ByteOrder::getBE32(b, 4), b.size());
    // The first element follows the 8-byte file header, whose length field counts the whole file.
    std::size_t pos = 8;
    while (pos + 8 <= b.size()) {
        const std::uint32_t length = ByteOrder::getBE32(b, pos + 4);
        out.push_back({std::string(b.begin() + static_cast<std::ptrdiff_t>(pos),
                                   b.begin() + static_cast<std::ptrdiff_t>(pos) + 4),
                       pos + 8, length});
        // A length below 8 would not even cover the element's header, and a length of 0 would keep
        // this loop on the same spot for ever.
        if (length < 8)
            break;
        pos += length;
    }
    EXPECT_EQ(pos, b.size());
    return out;
}

} // namespace

TEST(IcnsElementWriter, EmptyAndUnwrittenSizes)
{
    iconObject icon;
    const Bytes header{'i', 'c', 'n', 's', 0, 0, 0, 8};
    EXPECT_EQ(icon.icnsData(), header);
    // The 24 and 12 pixel pictures have no element in this format, so the file stays a bare
    // header.
    icon.WindowsToolBar = iconPicture(24);
    icon.tiny = iconPicture(12);
    EXPECT_EQ(icon.icnsData(), header);
}

TEST(IcnsElementWriter, WritesTheFivePicturesInOrder)
{
    iconObject icon = filledIcon(false);
    const Bytes b = icon.icnsData();
    const auto elements = elementsOf(b);
    std::vector<std::string> codes;
    for (const auto& e : elements)
        codes.push_back(e.code);
    EXPECT_EQ(codes,
              (std::vector<std::string>{"ic08", "it32", "t8mk", "ih32", "h8mk", "il32", "l8mk", "is32", "s8mk"}));
    // Each row of a colour plane costs one control byte: 3 planes of 48 rows at 49 bytes are 7056,
    // and 7064 with the header. Masks have no control bytes, so the last is 8 + 16 * 16 = 264.
    const std::uint32_t lengths[] = {8 + 4 * 256 * 256, 8 + 4 + 3 * 128 * 129, 8 + 128 * 128,
                                     8 + 3 * 48 * 49,   8 + 48 * 48,           8 + 3 * 32 * 33,
                                     8 + 32 * 32,       8 + 3 * 16 * 17,       264};
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(elements[i].length, lengths[i]) << elements[i].code;

    // "it32": four zero bytes, then 384 rows of 129 bytes each beginning with 127.
    const Element& it32 = elements[1];
    // A control byte below 128 announces that many literal values plus one: 127 stands for 128
    // values and 15 for 16. The 384 rows are three planes of 128.
    EXPECT_EQ(ByteOrder::getBE32(b, it32.offset), 0u);
    for (std::size_t row = 0; row < 384; ++row)
        ASSERT_EQ(b[it32.offset + 4 + row * 129], 127) << row;
    // "is32": 48 rows of 17 bytes each beginning with 15, no zero bytes first.
    const Element& is32 = elements[7];
    for (std::size_t row = 0; row < 48; ++row)
        ASSERT_EQ(b[is32.offset + row * 17], 15) << row;
    const Picture& small = *icon.small;
    // The planes follow one another as red, green and blue. Green starts after 16 * 17 bytes; its
    // pixel (2, 3) is three rows of 17, one control byte and two values further, at 326. The blue
    // check, at 815, is the last byte of the data.
    EXPECT_EQ(b[is32.offset + 1 + 5], colorRed(small.pixel(5, 0)));
    EXPECT_EQ(b[is32.offset + 16 * 17 + 17 * 3 + 1 + 2], colorGreen(small.pixel(2, 3)));
    EXPECT_EQ(b[is32.offset + 32 * 17 + 17 * 15 + 1 + 15], colorBlue(small.pixel(15, 15)));
}

TEST(IcnsElementWriter, MaskGreysBecomeOpacity)
{
    iconObject icon;
    icon.ResolutionIndependant = Picture::create(256, 256, 0x112233);
    icon.small = Picture::create(16, 16, 0x445566);
    for (const PicturePtr& p : {icon.ResolutionIndependant, icon.small}) {
        // Pixels left alone in the new mask are black, which means opaque; the fourth byte checked
        // in "s8mk" relies on that.
        auto& mask = *p->ensureMask();
        mask.setPixel(0, 0, grey(0));
        mask.setPixel(1, 0, grey(255));
        mask.setPixel(2, 0, grey(100));
    }
    const Bytes b = icon.icnsData();
    const auto elements = elementsOf(b);
    const std::size_t argb = elements[0].offset;
    // Opacity is 255 minus the mask's grey, so grey 100 gives 155. In "ic08" it comes before red,
    // green and blue, which puts the next two pixels' opacity at 4 and 8.
    EXPECT_EQ((Bytes{b[argb], b[argb + 1], b[argb + 2], b[argb + 3]}), (Bytes{255, 0x11, 0x22, 0x33}));
    EXPECT_EQ(b[argb + 4], 0);
    EXPECT_EQ(b[argb + 8], 155);
    const std::size_t s8mk = elements[2].offset;
    EXPECT_EQ((Bytes{b[s8mk], b[s8mk + 1], b[s8mk + 2], b[s8mk + 3]}), (Bytes{255, 0, 155, 255}));
}

TEST(IcnsElementWriter, WideRowsAreSplitIntoLiteralRunsOf128)
{
    iconObject icon;
    // The 200-pixel row is split in two, taking 1 + 128 + 1 + 72 = 202 bytes. The second control
    // byte is therefore at 129 with the value 71, and the next row starts at 202.
    icon.small = Picture::create(200, 2, 0x010203);
    const Bytes b = icon.icnsData();
    const auto elements = elementsOf(b);
    ASSERT_EQ(elements[0].code, "is32");
    EXPECT_EQ(elements[0].length, 8u + 3 * 2 * (1 + 128 + 1 + 72));
    const std::size_t d = elements[0].offset;
    EXPECT_EQ(b[d], 127);
    EXPECT_EQ(b[d + 129], 71);
    EXPECT_EQ(b[d + 130], 1);
    EXPECT_EQ(b[d + 202], 127);
}

TEST(IcnsElementWriter, SavesThroughSaveAsIcon)
{
    TempDir dir;
    iconObject icon;
    icon.FileFormat = iconObject::FormatICNS;
    icon.Large = iconPicture(32);
    ASSERT_TRUE(icon.SaveAsIcon(dir / "icon"));
    // SaveAsIcon adds the extension to the bare name and writes the same bytes that icnsData
    // returns.
    EXPECT_EQ(readBytes(dir / "icon.icns"), icon.icnsData());
}
