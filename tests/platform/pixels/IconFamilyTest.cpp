/*
 * Checks how colour planes are packed into runs and how an icon family lays out its elements as
 * bytes. A small decoder here undoes the packing, so the round trip does not rest on the packer's
 * own view of the format. The layout tests walk the finished bytes: an 8-byte file header, then
 * elements that each start with a four-letter type and a big-endian length counting those 8 bytes
 * too, so that an element's offset plus its length finds the next.
 */
#include "platform/pixels/IconFamily.h"
#include "platform/base/ByteOrder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Decodes ICNS run-length data, checking each run's bounds; stops at the first bad control.
Bytes unpack(const Bytes& packed, std::vector<std::size_t>* literalRuns, std::vector<std::size_t>* repeatRuns)
{
    Bytes out;
    for (std::size_t p = 0; p < packed.size();) {
        const std::uint8_t control = packed[p++];
        // The top bit marks a repeat of the one byte that follows: control 128 gives 3 copies, 255
        // gives 130. Otherwise control + 1 bytes, 1 to 128, follow as they are. A run reaching
        // past the end makes at() throw, which fails the test.
        if (control & 0x80) {
            repeatRuns->push_back(control - 125u);
            out.insert(out.end(), control - 125u, packed.at(p++));
        } else {
            literalRuns->push_back(control + 1u);
            for (unsigned i = 0; i <= control; ++i)
                out.push_back(packed.at(p++));
        }
    }
    return out;
}

} // namespace

TEST(IconFamilyRunLength, RoundTripsWithinTheRunLimits)
{
    std::mt19937 random(7);
    // 131 equal bytes are one more than the longest repeat holds, and a pair is one fewer than the
    // shortest.
    std::vector<Bytes> inputs = {{5, 6, 6, 6, 6}, {0, 0}, {1, 2}, Bytes(1000, 9), Bytes(131, 0), {0, 1, 1, 1}};
    for (int n = 0; n < 200; ++n) {
        Bytes b(2 + random() % 700);
        // Runs of random length (often 1 or 2, sometimes long) over a small alphabet.
        for (std::size_t i = 0; i < b.size();) {
            // One draw in four gives 0 to 199; a run of 0 writes nothing and the loop draws again.
            const std::size_t run = random() % 4 == 0 ? random() % 200 : 1 + random() % 3;
            const auto value = static_cast<std::uint8_t>(random() % 3);
            for (std::size_t k = 0; k < run && i < b.size(); ++k)
                b[i++] = value;
        }
        inputs.push_back(b);
    }
    for (const Bytes& input : inputs) {
        Bytes packed;
        Icns::appendRunLength(input.data(), input.size(), packed);
        std::vector<std::size_t> literals, repeats;
        ASSERT_EQ(unpack(packed, &literals, &repeats), input);
        // A leading 00 would be a literal run of one byte, the obvious start for {0, 1, 1, 1}, so
        // the packer must begin such data with a longer literal.
        ASSERT_NE(packed[0], 0) << "the data must not begin with 00";
        for (std::size_t n : literals)
            ASSERT_LE(n, 128u);
        for (std::size_t n : repeats) {
            ASSERT_GE(n, 3u);
            ASSERT_LE(n, 130u);
        }
    }
    Bytes packed;
    const Bytes flat(1000, 9);
    Icns::appendRunLength(flat.data(), flat.size(), packed);
    // 1000 bytes take seven repeats of 130 and one of 90, at two bytes each: 16.
    EXPECT_LE(packed.size(), 16u); // a flat plane packs into repeats
}

TEST(IconFamily, TakesOnlyItsSizes)
{
    IconFamily family;
    EXPECT_FALSE(family.setIconImage(Picture(24, 24), nullptr));
    EXPECT_FALSE(family.setIconImage(Picture(16, 32), nullptr));
    const Picture wrongMask(8, 8);
    EXPECT_FALSE(family.setIconImage(Picture(16, 16), &wrongMask));
    // Refused pictures leave just the file header, whose length of 8 counts itself.
    EXPECT_EQ(family.Data(), (Bytes{'i', 'c', 'n', 's', 0, 0, 0, 8}));
}

TEST(IconFamily, LaysOutElementsWithTheirMasks)
{
    IconFamily family;
    Picture big(512, 512, 0x00FF00);
    Picture small(16, 16, 0x000001);
    Picture mask(16, 16, grey(0));
    mask.setPixel(3, 0, grey(200));
    // The 512 picture is set first but expected last: the layout does not follow the order of the
    // calls.
    ASSERT_TRUE(family.setIconImage(big, nullptr));
    ASSERT_TRUE(family.setIconImage(Picture(16, 16), nullptr));
    ASSERT_TRUE(family.setIconImage(small, &mask)); // replaces the first 16-pixel picture
    const Bytes b = family.Data();
    ASSERT_EQ(ByteOrder::getBE32(b, 4), b.size());
    // "is32": every plane a single repeat run of 130, 126 (two controls each)
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "is32");
    const std::uint32_t is32 = ByteOrder::getBE32(b, 12);
    EXPECT_EQ(is32, 8u + 3 * 4);
    EXPECT_EQ((Bytes{b[16], b[17], b[18], b[19]}), (Bytes{255, 0, 251, 0}));
    const std::size_t s8mk = 8 + is32;
    EXPECT_EQ(
        std::string(b.begin() + static_cast<std::ptrdiff_t>(s8mk), b.begin() + static_cast<std::ptrdiff_t>(s8mk) + 4),
        "s8mk");
    EXPECT_EQ(ByteOrder::getBE32(b, s8mk + 4), 264u);
    // The 256 mask bytes are stored unpacked and inverted: grey 0 becomes 255, grey 200 at pixel 3
    // becomes 55.
    EXPECT_EQ((Bytes{b[s8mk + 8], b[s8mk + 11]}), (Bytes{255, 55}));
    const std::size_t ic09 = s8mk + 264;
    EXPECT_EQ(
        std::string(b.begin() + static_cast<std::ptrdiff_t>(ic09), b.begin() + static_cast<std::ptrdiff_t>(ic09) + 4),
        "ic09");
    const auto decoded = Png::decode({b.data() + ic09 + 8, b.size() - ic09 - 8}).valueOr(nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 512);
    EXPECT_EQ(decoded->pixel(100, 100), 0x00FF00u);
    ASSERT_TRUE(decoded->mask());
    EXPECT_EQ(decoded->mask()->pixel(0, 0), grey(0));
}

// Setting the pictures all at once makes the elements side by side and lays them out as one
// setIconImage after the other would.
TEST(IconFamily, PicturesSetTogetherMakeTheSameFamily)
{
    std::vector<PicturePtr> pictures;
    // 16 comes twice and 24 is a size the family refuses, so both ways must also agree on these.
    for (const std::int32_t side : {512, 16, 256, 128, 48, 32, 16, 24}) {
        auto pic = Picture::create(side, side, rgb(side % 256, 80, 200));
        pic->setPixel(side / 2, side / 3, 0x123456);
        if (side != 256)
            pic->ensureMask()->setPixel(1, 1, grey(side % 256));
        pictures.push_back(pic);
    }
    pictures.push_back(nullptr);
    IconFamily oneByOne;
    for (const PicturePtr& p : pictures)
        if (p)
            oneByOne.setIconImage(*p, p->mask().get());
    IconFamily together;
    together.setIconImages(pictures);
    EXPECT_EQ(together.Data(), oneByOne.Data());
}

// A picture's PNG made before is its PNG element as it is, bytes not made again; the family
// keeps only 256 and 512 as PNG, so a PNG given for another size changes nothing.
TEST(IconFamily, APngMadeBeforeIsTheElementOfItsPicture)
{
    const std::vector<PicturePtr> pictures{Picture::create(512, 512, 0x00FF00), Picture::create(128, 128, 0x0000FF)};
    // Seven bytes that are no complete PNG can only turn up in the output if they are copied as
    // given.
    const auto madeBefore = std::make_shared<const Bytes>(Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    IconFamily plain;
    plain.setIconImages(pictures);
    IconFamily given;
    given.setIconImages(pictures, std::vector<std::shared_ptr<const Bytes>>{madeBefore, madeBefore});

    const Bytes a = plain.Data();
    const Bytes b = given.Data();
    // Steps over the 128 picture's colour and mask elements. The offset is measured in the plain
    // family and holds for both, as those elements are equally long.
    const std::size_t ic09 = 8 + ByteOrder::getBE32(a, 12) + ByteOrder::getBE32(a, 12 + ByteOrder::getBE32(a, 12));
    ASSERT_EQ(
        std::string(b.begin() + static_cast<std::ptrdiff_t>(ic09), b.begin() + static_cast<std::ptrdiff_t>(ic09) + 4),
        "ic09");
    // Starts at 8 because the total length in the file header differs between the two.
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + static_cast<std::ptrdiff_t>(ic09)),
              Bytes(a.begin() + 8, a.begin() + static_cast<std::ptrdiff_t>(ic09))); // it32 and t8mk as made
    EXPECT_EQ(ByteOrder::getBE32(b, 4), b.size());
    EXPECT_EQ(ByteOrder::getBE32(b, ic09 + 4), 8 + madeBefore->size());
    EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(ic09) + 8, b.end()), *madeBefore);
    EXPECT_TRUE(IconFamily::isPngSize(512) && IconFamily::isPngSize(256));
    EXPECT_FALSE(IconFamily::isPngSize(128) || IconFamily::isPngSize(24));
}
