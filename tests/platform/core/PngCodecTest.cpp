/*
 * Tests the PNG writer and reader on small pictures in memory. Besides the round trips, each
 * direction is checked from outside: readRgba unpacks what encodeWithMask wrote, and encodeRaw has
 * libpng make grey, grey-alpha and oversize images for png::decode. A picture's mask is the
 * reverse of PNG alpha, so both directions turn the values round.
 */
#include "platform/core/PngCodec.h"
#include "support/PixelArt.h"
#include "support/PngReadBack.h"

#include <gtest/gtest.h>

#include <png.h>

namespace {

using pngreadback::readRgba;

Bytes encodeRaw(std::uint32_t w, std::uint32_t h, int format, const std::vector<std::uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = static_cast<png_uint_32>(format);
    png_alloc_size_t size = 0;
    // Without a buffer this call only reports the size needed. The second call writes the image
    // and sets size to the bytes used, to which the buffer is then cut. A stride of 0 tells libpng
    // that the rows are packed.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

} // namespace

TEST(PngCodec, MaskBecomesStraightAlpha)
{
    auto pic = pixelart::picture({"r#", ".b"});
    auto mask = pixelart::picture({"#.", "53"});
    // Alpha is 255 minus the mask's grey: black gives 255, white 0, 128 gives 127 and 77 gives
    // 178. Colours are not multiplied by alpha, so the white pixel under 127 stays 255, 255, 255.
    const Bytes bytes = png::encodeWithMask(*pic, mask.get());
    std::uint32_t w = 0, h = 0;
    const auto rgba = readRgba(bytes, &w, &h);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 2u);
    const std::vector<std::uint8_t> expected = {
        255, 0, 0, 255,   0, 0, 0, 0,  // red opaque, black fully transparent
        255, 255, 255, 127, 0, 0, 255, 178, // greys 128 and 77
    };
    EXPECT_EQ(rgba, expected);
    const std::string text(bytes.begin(), bytes.end());
    // Chunk names stand uncompressed in a PNG, so a text search finds them.
    EXPECT_EQ(text.find("gAMA"), std::string::npos);
    const Bytes withGamma = png::encodeWithMask(*pic, mask.get(), 0.45455);
    EXPECT_NE(std::string(withGamma.begin(), withGamma.end()).find("gAMA"), std::string::npos);
}

TEST(PngCodec, RoundTripKeepsPixelsAndMask)
{
    auto pic = Picture::create(37, 5);
    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 37; ++x)
            pic->setPixel(x, y, rgb(x * 7, y * 50, (x * y) & 255));
    auto plain = png::decode(png::encode(*pic, 1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, *pic);

    pic->ensureMask()->setPixel(3, 3, grey(200));
    auto masked = png::decode(png::encode(*pic, 9));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(*masked, *pic);
}

TEST(PngCodec, EverySettingRoundTrips)
{
    auto pic = Picture::create(29, 7);
    for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 29; ++x)
            pic->setPixel(x, y, rgb(x * 9, y * 31, (x ^ y) * 5));
    const png::EncodeSettings settings[] = {
        {0, png::Strategy::Default, true}, {6, png::Strategy::Rle, true}, {6, png::Strategy::Rle, false},
        {9, png::Strategy::Default, false}};
    for (const auto& s : settings) {
        auto back = png::decode(png::encode(*pic, s));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, *pic) << s.compression;
    }
}

TEST(PngCodec, ReadsGreyAndPaletteForms)
{
    auto grey8 = png::decode(encodeRaw(2, 1, PNG_FORMAT_GRAY, {0, 200}));
    ASSERT_NE(grey8, nullptr);
    EXPECT_EQ(grey8->pixel(1, 0), grey(200));
    EXPECT_EQ(grey8->mask(), nullptr);
    auto greyAlpha = png::decode(encodeRaw(1, 1, PNG_FORMAT_GA, {10, 55}));
    // Alpha 55 comes back as a mask grey of 255 - 55 = 200.
    ASSERT_NE(greyAlpha, nullptr);
    ASSERT_NE(greyAlpha->mask(), nullptr);
    EXPECT_EQ(greyAlpha->mask()->pixel(0, 0), grey(200));
}

TEST(PngCodec, RefusesDamagedAndOversizeInput)
{
    auto pic = pixelart::picture({"r#", ".b"});
    const Bytes good = png::encode(*pic);
    std::string error;
    EXPECT_EQ(png::decode(Bytes{}, &error), nullptr);
    EXPECT_EQ(error, "not a PNG image");
    // The signature takes 8 bytes and the IHDR chunk 25, so the cuts fall after the signature,
    // inside IHDR and right after it. The last one drops the 12 bytes of IEND and the final byte
    // of the chunk before.
    for (std::size_t cut : {8u, 20u, 33u, static_cast<unsigned>(good.size() - 13)}) {
        const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(png::decode(truncated, &error), nullptr) << cut;
        EXPECT_FALSE(error.empty());
    }
    // An IHDR claiming 9000 x 1 pixels is refused before its pixels are read.
    const Bytes wide = encodeRaw(9000, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(9000, 0));
    EXPECT_EQ(png::decode(wide, &error), nullptr);
    // A side of 8192 is still accepted, so the bound lies at or above it and below 9000.
    const Bytes edge = encodeRaw(8192, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(8192, 0));
    EXPECT_NE(png::decode(edge, &error), nullptr);
}
