/*
 * Checks the PNG encoder and decoder against each other and against libpng. Pictures go through
 * Png::encode or Png::encodeWithMask and come back through Png::decode, while libpng writes the
 * forms and interlaced files that the decoder must also read. encodeForm turns a table entry into
 * a file, and noise supplies RGBA bytes together with the picture they must decode to. imageData
 * and rebuilt take such a file apart and join it again with other chunk boundaries, extra chunks
 * or damaged data. A picture's mask runs opposite to alpha: grey g stands for opacity 255 - g, so
 * black is opaque.
 */
#include "platform/pixels/PngCodec.h"
#include "support/PixelArt.h"
#include "support/PngChunks.h"
#include "support/PngReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <png.h>

namespace {

using PngReadback::readRgba;

// Writes 8-bit samples through libpng's simplified interface. The format is one of the PNG_FORMAT
// flags, and pixels must hold w * h samples for each channel, without padding between rows.
Bytes encodeRaw(std::uint32_t w, std::uint32_t h, int format, const std::vector<std::uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = static_cast<png_uint_32>(format);
    png_alloc_size_t size = 0;
    // With no buffer given, this call writes nothing and stores the needed byte count in size. The
    // row stride of 0 means that rows follow each other directly.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call sets size to the bytes really written, so anything beyond them is dropped.
    out.resize(size);
    return out;
}

// One PNG form: its colour type and bit depth, its rows as stored (packed, big-endian samples),
// a palette and a tRNS chunk when it has them, and the pixels it stands for with their opacity.
struct Form {
    const char* what;
    int colorType;
    int bitDepth;
    // A row starts on a new byte: three 2-bit samples take one byte and leave its last two bits
    // unused.
    std::vector<std::uint8_t> rows; // both rows, one after the other
    std::vector<png_color> palette;
    // Palette opacities may be fewer than the colours; an index beyond them is opaque. With three
    // opacities for four colours, index 3 has opacity 255.
    std::vector<std::uint8_t> trns; // palette opacities, or a grey or RGB colour as 16-bit samples
    // Samples are reduced to 8 bits here, and a fully transparent pixel still has its stored
    // colour.
    std::vector<Color> colors;      // the expected pixels, row after row
    std::vector<int> opacity;       // the expected opacities; empty: no transparency
};

// Hands the rows to libpng as they are stored, so a form can have a bit depth or layout that the
// encoder under test need not produce. Only the file's side of the form is used; colors and
// opacity are for the caller to compare with. The height must not be zero and must divide the size
// of form.rows.
Bytes encodeForm(const Form& form, std::uint32_t w, std::uint32_t h, bool interlaced)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng delivers the file in parts; each is appended to out, which reaches the callback as
    // the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    // The header is set first because libpng checks the palette and transparency that follow
    // against its colour type and bit depth.
    png_set_IHDR(png, info, w, h, form.bitDepth, form.colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!form.palette.empty())
        png_set_PLTE(png, info, form.palette.data(), static_cast<int>(form.palette.size()));
    if (!form.trns.empty() && form.colorType == PNG_COLOR_TYPE_PALETTE) {
        // For a palette image tRNS is a list of opacities, one for each leading palette entry. The
        // other colour types name a single transparent colour instead, which libpng takes through
        // a png_color_16.
        png_set_tRNS(png, info, form.trns.data(), static_cast<int>(form.trns.size()), nullptr);
    } else if (!form.trns.empty()) {
        png_color_16 colour{};
        // Two bytes make one big-endian sample: {0, 7} gives grey 7. With six bytes the first pair
        // is red, so {0, 1, 0, 2, 0, 3} names the colour 1, 2, 3.
        colour.gray = static_cast<png_uint_16>(form.trns[0] << 8 | form.trns[1]);
        if (form.trns.size() == 6) {
            colour.red = colour.gray;
            colour.green = static_cast<png_uint_16>(form.trns[2] << 8 | form.trns[3]);
            colour.blue = static_cast<png_uint_16>(form.trns[4] << 8 | form.trns[5]);
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // The row length follows from the data and needs no knowledge of the depth: 48 bytes of 16-bit
    // RGBA in two rows give 24 a row, which is three pixels of 8 bytes.
    const std::size_t rowBytes = form.rows.size() / h;
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y)
        rows[y] = const_cast<png_bytep>(form.rows.data() + y * rowBytes);
    // libpng keeps these pointers and does not copy the rows, so both vectors must stay alive
    // until png_write_png returns.
    png_set_rows(png, info, rows.data());
    // The identity transform writes the samples unchanged. For an interlaced image libpng picks
    // the pixels of each pass out of the full rows itself.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// RGBA rows through libpng's writer, Adam7-interlaced when asked.
Bytes encodeRgba(std::uint32_t w, std::uint32_t h, bool interlaced, const std::vector<std::uint8_t>& rgba)
{
    // The palette and tRNS are empty because alpha is in the pixels; the expected colours and
    // opacities stay empty since encodeForm does not read them.
    return encodeForm({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba, {}, {}, {}, {}}, w, h, interlaced);
}

// A picture whose pixels and mask all differ, with the RGBA bytes that encode it.
PicturePtr noise(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t>* rgba)
{
    auto pic = Picture::create(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    auto mask = Picture::create(pic->width(), pic->height());
    // Callers reuse one vector for several sizes, so bytes of an earlier picture must go first.
    rgba->clear();
    // The seed depends on the size alone, so a given size yields the same picture on each run.
    std::uint32_t seed = w * 7919u + h;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The channels are taken from the upper bits of the seed, as the low bits of such a
            // generator repeat after a few steps. Red needs no masking: a shift by 24 leaves 8
            // bits.
            const int r = static_cast<int>(seed >> 24), g = static_cast<int>(seed >> 16) & 255,
                      b = static_cast<int>(seed >> 8) & 255, a = static_cast<int>(seed >> 4) & 255;
            rgba->insert(rgba->end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                       static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)});
            pic->setPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), rgb(r, g, b));
            // The file stores opacity and the mask its reverse: alpha 55 becomes grey 200.
            mask->setPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), grey(255 - a));
        }
    pic->setMask(mask);
    return pic;
}

// The PNG again from its chunks, the IDAT data replaced by `data` in chunks of `piece` bytes
// and the chunks of `before` put in front of them.
Bytes rebuilt(const Bytes& png, const Bytes& data, std::size_t piece, const std::vector<PngChunks::Chunk>& before = {})
{
    // Chunks other than IDAT keep their order and content. The new image data goes where the first
    // IDAT stood, so the chunks of before come after the header and ahead of the data, where gAMA
    // has to be. A piece of 0 would never end the loop, and empty data leaves the file without
    // IDAT.
    Bytes out = PngChunks::signature();
    bool idatDone = false;
    for (const auto& c : PngChunks::split(png)) {
        if (c.type != "IDAT") {
            const Bytes whole = PngChunks::chunk(c.type, c.data);
            out.insert(out.end(), whole.begin(), whole.end());
            continue;
        }
        // The first IDAT already brought in the whole replacement, so later ones are dropped.
        if (idatDone)
            continue;
        idatDone = true;
        for (const auto& b : before) {
            const Bytes whole = PngChunks::chunk(b.type, b.data);
            out.insert(out.end(), whole.begin(), whole.end());
        }
        // The last piece may be shorter: 20 bytes in pieces of 8 become chunks of 8, 8 and 4.
        for (std::size_t pos = 0; pos < data.size(); pos += piece) {
            const Bytes part(data.begin() + static_cast<std::ptrdiff_t>(pos),
                             data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), pos + piece)));
            const Bytes whole = PngChunks::chunk("IDAT", part);
            out.insert(out.end(), whole.begin(), whole.end());
        }
    }
    return out;
}

// The IDAT chunks of a PNG carry one zlib stream cut at arbitrary places. Joined in file order
// they give that stream, which rebuilt can cut anew.
Bytes imageData(const Bytes& png)
{
    Bytes data;
    for (const auto& c : PngChunks::split(png))
        if (c.type == "IDAT")
            data.insert(data.end(), c.data.begin(), c.data.end());
    return data;
}

} // namespace

// Straight alpha means that the colour is not multiplied by the opacity: the white pixel stays
// 255, 255, 255 although its alpha is 127.
TEST(PngCodec, MaskBecomesStraightAlpha)
{
    auto pic = PixelArt::picture({"r#", ".b"});
    auto mask = PixelArt::picture({"#.", "53"});
    const Bytes bytes = Png::encodeWithMask(*pic, mask.get());
    std::uint32_t w = 0, h = 0;
    const auto rgba = readRgba(bytes, &w, &h);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 2u);
    // Alpha is 255 minus the mask's grey: 255 - 128 = 127 and 255 - 77 = 178.
    const std::vector<std::uint8_t> expected = {
        255, 0,   0,   255, 0, 0, 0,   0,   // red opaque, black fully transparent
        255, 255, 255, 127, 0, 0, 255, 178, // greys 128 and 77
    };
    EXPECT_EQ(rgba, expected);
    // Built from a range, the string keeps the zero bytes of the file, so the search for a chunk
    // name covers the whole of it.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("gAMA"), std::string::npos);
    const Bytes withGamma = Png::encodeWithMask(*pic, mask.get(), 0.45455);
    EXPECT_NE(std::string(withGamma.begin(), withGamma.end()).find("gAMA"), std::string::npos);
}

TEST(PngCodec, RoundTripKeepsPixelsAndMask)
{
    auto pic = Picture::create(37, 5);
    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 37; ++x)
            pic->setPixel(x, y, rgb(x * 7, y * 50, (x * y) & 255));
    auto plain = Png::decode(Png::encode(*pic, 1)).valueOr(nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, *pic);

    // The new mask starts black, hence opaque, and this one pixel gets opacity 55. A decoder that
    // dropped or reversed the mask would fail the comparison.
    pic->ensureMask()->setPixel(3, 3, grey(200));
    auto masked = Png::decode(Png::encode(*pic, 9)).valueOr(nullptr);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(*masked, *pic);
}

// The settings may change the bytes of the file but not the pixels. The factors keep each channel
// within 255: the largest values are 28 * 9 = 252, 6 * 31 = 186 and 31 * 5 = 155.
TEST(PngCodec, EverySettingRoundTrips)
{
    auto pic = Picture::create(29, 7);
    for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 29; ++x)
            pic->setPixel(x, y, rgb(x * 9, y * 31, (x ^ y) * 5));
    const Png::EncodeSettings settings[] = {{0, Png::Strategy::Default, true},
                                            {6, Png::Strategy::Rle, true},
                                            {6, Png::Strategy::Rle, false},
                                            {9, Png::Strategy::Default, false}};
    for (const auto& s : settings) {
        auto back = Png::decode(Png::encode(*pic, s)).valueOr(nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, *pic) << s.compression;
    }
}

// Strategy::ByContent takes zlib's default where most pixels repeat the pixel above (a drawn
// picture) and run-length coding otherwise (a noisy one), mask included.
TEST(PngCodec, ByContentChoosesTheStrategyFromThePicture)
{
    // A blue square of 20 by 20 on white: pixels differ from the one above only at the square's
    // upper edge and just below its lower edge, 40 of the 1560 that have a pixel above.
    auto drawn = Picture::create(40, 40, White);
    for (std::int32_t y = 10; y < 30; ++y)
        std::fill(drawn->row(y) + 10, drawn->row(y) + 30, 0x3366CC);
    auto noisy = Picture::create(40, 40);
    auto noisyMask = Picture::create(40, 40);
    std::uint32_t seed = 7;
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 40; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noisy->setPixel(x, y, seed >> 8);
            noisyMask->setPixel(x, y, grey(static_cast<int>(seed >> 24)));
        }
    // A drawn picture whose mask changes on every pixel counts as noisy.
    auto drawnNoisyMask = drawn->clone();
    // The mask is set on a clone, so drawn itself stays without one and still serves as the plain
    // case.
    drawnNoisyMask->setMask(noisyMask);

    const Png::EncodeSettings byContent{1, Png::Strategy::ByContent, false, true};
    // Everything but the strategy equals byContent, so equal bytes show which strategy was taken.
    auto with = [&](const Picture& p, Png::Strategy strategy) {
        return Png::encode(p, Png::EncodeSettings{1, strategy, false, true});
    };
    EXPECT_EQ(Png::encode(*drawn, byContent), with(*drawn, Png::Strategy::Default));
    // The two strategies must give different bytes for this picture, or the equality before would
    // say nothing about the choice.
    EXPECT_NE(Png::encode(*drawn, byContent), with(*drawn, Png::Strategy::Rle));
    EXPECT_EQ(Png::encode(*noisy, byContent), with(*noisy, Png::Strategy::Rle));
    EXPECT_EQ(Png::encode(*drawnNoisyMask, byContent), with(*drawnNoisyMask, Png::Strategy::Rle));
    for (const Picture* p : {drawn.get(), noisy.get(), drawnNoisyMask.get()}) {
        auto back = Png::decode(Png::encode(*p, byContent)).valueOr(nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, *p);
    }
    // A picture of one row has nothing above: run-length.
    auto line = Picture::create(5, 1, Black);
    EXPECT_EQ(Png::encode(*line, byContent), with(*line, Png::Strategy::Rle));
}

TEST(PngCodec, ReadsGreyAndPaletteForms)
{
    auto grey8 = Png::decode(encodeRaw(2, 1, PNG_FORMAT_GRAY, {0, 200})).valueOr(nullptr);
    ASSERT_NE(grey8, nullptr);
    EXPECT_EQ(grey8->pixel(1, 0), grey(200));
    // A file without alpha or tRNS must give no mask at all, not a black one.
    EXPECT_EQ(grey8->mask(), nullptr);
    auto greyAlpha = Png::decode(encodeRaw(1, 1, PNG_FORMAT_GA, {10, 55})).valueOr(nullptr);
    ASSERT_NE(greyAlpha, nullptr);
    ASSERT_NE(greyAlpha->mask(), nullptr);
    // Opacity 55 is grey 200 in the mask.
    EXPECT_EQ(greyAlpha->mask()->pixel(0, 0), grey(200));
}

// Every colour type and bit depth decodes into the same pixels, interlaced or not; what a
// picture's own transparency becomes is the caller's choice: a mask, or the pixels flattened
// over white without one.
TEST(PngCodec, EveryFormDecodesIntoThePicturesPixelsWithItsTransparencyAsAskedFor)
{
    const png_color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, grey40{40, 40, 40};
    // Each form is three pixels wide and two high. Packed samples start at the high bits:
    // 0b00011000 holds the 2-bit indices 0, 1, 2 and then padding. Of a 16-bit sample the high
    // byte is kept, without rounding: 0xFE00 must become 0xFE, where scaling by 255 / 65535 would
    // give 0xFD. A transparent colour has to match in all its samples, so 1, 2, 4 stays opaque
    // beside the key 1, 2, 3.
    const Form forms[] = {
        {"palette, 8 bits, with opacities",
         PNG_COLOR_TYPE_PALETTE,
         8,
         {0, 1, 2, 3, 2, 1},
         {red, green, blue, grey40},
         {255, 0, 128},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x282828, 0x0000FF, 0x00FF00},
         {255, 0, 128, 255, 128, 0}},
        {"palette, 2 bits, opaque",
         PNG_COLOR_TYPE_PALETTE,
         2,
         {0b00011000, 0b11100100},
         {red, green, blue, grey40},
         {},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x282828, 0x0000FF, 0x00FF00},
         {}},
        {"grey, 1 bit",
         PNG_COLOR_TYPE_GRAY,
         1,
         {0b10100000, 0b01000000},
         {},
         {},
         {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0},
         {}},
        {"grey, 8 bits, a transparent grey",
         PNG_COLOR_TYPE_GRAY,
         8,
         {7, 200, 7, 0, 255, 200},
         {},
         {0, 7},
         {0x070707, 0xC8C8C8, 0x070707, 0, 0xFFFFFF, 0xC8C8C8},
         {0, 255, 0, 255, 255, 255}},
        {"grey and alpha, 16 bits",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         16,
         {0x12, 0x34, 0xFF, 0xFF, 0xAB, 0xCD, 0x80, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0x40, 0x11, 1, 2, 3, 4, 5, 6, 7, 8},
         {},
         {},
         {0x121212, 0xABABAB, 0, 0xFFFFFF, 0x010101, 0x050505},
         {255, 128, 0, 64, 3, 7}},
        {"RGB, 8 bits, a transparent colour",
         PNG_COLOR_TYPE_RGB,
         8,
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 250, 251, 252, 1, 2, 4, 0, 0, 0},
         {},
         {0, 1, 0, 2, 0, 3},
         {0x010203, 0x040506, 0x010203, 0xFAFBFC, 0x010204, 0},
         {0, 255, 0, 255, 255, 255}},
        {"RGBA, 16 bits",
         PNG_COLOR_TYPE_RGB_ALPHA,
         16,
         {0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0, 1, 0, 2, 0, 3, 0,    4,
          0xFF, 0,    0xFE, 0,    0xFD, 0,    0x80, 0,    9, 9, 8, 8, 7, 7, 0,    0,
          0x10, 0,    0x20, 0,    0x30, 0,    0xC0, 0,    0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
         {},
         {},
         {0xAB1256, 0, 0xFFFEFD, 0x090807, 0x102030, 0},
         {255, 0, 128, 0, 192, 255}},
    };
    // At this size the second, third and fifth Adam7 passes contain no pixels, so the interlaced
    // runs also check that empty passes are skipped.
    for (const Form& form : forms)
        for (const bool interlaced : {false, true})
            for (const Transparency transparency : {Transparency::Mask, Transparency::OverWhite}) {
                SCOPED_TRACE(std::string(form.what) + (interlaced ? ", interlaced" : "") +
                             (transparency == Transparency::Mask ? ", mask" : ", over white"));
                const auto decoded = Png::decode(encodeForm(form, 3, 2, interlaced), 16, transparency);
                ASSERT_TRUE(decoded) << decoded.why();
                const PicturePtr& picture = *decoded;
                ASSERT_EQ(picture->width(), 3);
                ASSERT_EQ(picture->height(), 2);
                // A mask is expected when the form has transparency and the caller asked for a
                // mask. Flattened and opaque pictures must have none.
                const bool masked = !form.opacity.empty() && transparency == Transparency::Mask;
                ASSERT_EQ(picture->mask() != nullptr, masked);
                for (std::int32_t i = 0; i < 6; ++i) {
                    const std::int32_t x = i % 3, y = i / 3;
                    const Color colour = form.colors[static_cast<std::size_t>(i)];
                    const int opacity = form.opacity.empty() ? 255 : form.opacity[static_cast<std::size_t>(i)];
                    // With a mask the stored colour must survive even at opacity 0; without one
                    // the pixel is already blended with white.
                    EXPECT_EQ(picture->pixel(x, y), masked ? colour : overWhite(colour, opacity)) << x << "," << y;
                    if (masked) {
                        EXPECT_EQ(picture->mask()->pixel(x, y), maskFromOpacity(opacity)) << x << "," << y;
                    }
                }
            }
}

TEST(PngCodec, RefusesDamagedAndOversizeInput)
{
    auto pic = PixelArt::picture({"r#", ".b"});
    const Bytes good = Png::encode(*pic);
    const auto empty = Png::decode(Bytes{});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.why(), "not a PNG image");
    // The cuts fall after the 8-byte signature, inside IHDR, right after IHDR, which ends at 8 +
    // 25 = 33, and one byte before the 12-byte IEND, so that the chunk ahead of it is incomplete
    // too.
    for (std::size_t cut : {8u, 20u, 33u, static_cast<unsigned>(good.size() - 13)}) {
        const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto decoded = Png::decode(truncated);
        ASSERT_FALSE(decoded) << cut;
        // The reason may differ with the place of the cut, so the test asks just for some text.
        EXPECT_FALSE(decoded.why().empty());
    }
    // An IHDR claiming 9000 x 1 pixels is refused before its pixels are read.
    const Bytes wide = encodeRaw(9000, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(9000, 0));
    EXPECT_FALSE(Png::decode(wide));
    // The largest side allowed by default is included: 8192 still decodes.
    const Bytes edge = encodeRaw(8192, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(8192, 0));
    EXPECT_TRUE(Png::decode(edge));
}

// Adam7 works on blocks of 8 by 8, so the sizes run below, at and just above one and two blocks.
// Small images leave passes empty: below a width of 5 the second has no pixels, and at 1 x 1 the
// first pass holds the whole image.
TEST(PngCodec, InterlacedImagesOfEverySmallSizeDecodeWhole)
{
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t h = 1; h <= 17; ++h)
        for (std::uint32_t w : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u}) {
            const auto expected = noise(w, h, &rgba);
            for (bool interlaced : {false, true}) {
                const auto back = Png::decode(encodeRgba(w, h, interlaced, rgba));
                ASSERT_TRUE(back) << w << 'x' << h << ' ' << interlaced << ' ' << back.why();
                // The first star takes the picture pointer out of the result and the second the
                // picture itself; comparing pointers would never succeed here.
                EXPECT_EQ(**back, *expected) << w << 'x' << h << ' ' << interlaced;
            }
        }
}

TEST(PngCodec, ChunkLayoutsOtherWritersUseDecodeTheSame)
{
    std::vector<std::uint8_t> rgba;
    const auto expected = noise(40, 30, &rgba);
    const Bytes png = encodeRgba(40, 30, false, rgba);
    const Bytes data = imageData(png);
    // These chunks go in front of the image data, where the decoder must pass over them to reach
    // it. The gAMA value is 45455, a gamma of 0.45455, and the expected pixels are the stored
    // ones, so it must not alter them.
    const std::vector<PngChunks::Chunk> ancillary = {
        {"tEXt",
         [] {
             // A tEXt chunk starts with a keyword and a zero byte; resize keeps those 8 bytes and
             // fills up to 9 MiB with text.
             PngChunks::Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
             text.resize(9u * 1024 * 1024, 'x'); // longer than any buffer the decoder allows a chunk
             return text;
         }()},
        {"quIl", PngChunks::Bytes(100, 7)}, // an unknown ancillary chunk
        {"gAMA", {0, 0, 0xB1, 0x8F}},
    };
    // The image is complete at IEND, so whatever follows it must not make the decode fail.
    Bytes trailing = png;
    trailing.insert(trailing.end(), {'a', 'f', 't', 'e', 'r'});
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"one-byte IDAT chunks", rebuilt(png, data, 1)},
        {"large and unknown ancillary chunks", rebuilt(png, data, 1u << 20, ancillary)},
        {"bytes after IEND", trailing},
    };
    for (const auto& c : cases) {
        const auto back = Png::decode(c.bytes);
        ASSERT_TRUE(back) << c.what << ": " << back.why();
        EXPECT_EQ(**back, *expected) << c.what;
    }
}

TEST(PngCodec, ImageDataThatEndsOrBreaksBeforeTheLastRowIsRefused)
{
    std::vector<std::uint8_t> rgba;
    // Only the RGBA bytes are wanted here; the picture returned is dropped.
    noise(64, 64, &rgba);
    for (bool interlaced : {false, true}) {
        const Bytes png = encodeRgba(64, 64, interlaced, rgba);
        const Bytes data = imageData(png);
        Bytes broken = data;
        // XOR with a value other than zero changes each of the 16 bytes, whatever it held. They
        // lie in the middle, so the stream starts well and fails after some rows could have been
        // decoded.
        for (std::size_t i = data.size() / 2; i < data.size() / 2 + 16; ++i)
            broken[i] = static_cast<std::uint8_t>(broken[i] ^ 0x5A);
        const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2));
        // rebuilt makes new chunks around the altered data, and the cut file still ends with its
        // IEND: the fault is in the compressed stream, not in the chunk layout.
        for (const Bytes& bytes : {rebuilt(png, broken, 8192), rebuilt(png, cut, 8192)}) {
            const auto decoded = Png::decode(bytes);
            ASSERT_FALSE(decoded) << interlaced;
            // rfind from position 0 can match just at the start, so this tests the prefix and lets
            // details follow it.
            EXPECT_EQ(decoded.why().rfind("damaged PNG image", 0), 0u) << decoded.why();
        }
    }
}

// The limit is inclusive and applies to the longer side: 17 x 3 passes at 17 and fails at 16. A
// limit of 0 admits no picture with pixels.
TEST(PngCodec, DecodesOnlyUpToTheLargestSideAskedFor)
{
    std::vector<std::uint8_t> rgba;
    noise(17, 3, &rgba);
    const Bytes png = encodeRgba(17, 3, false, rgba);
    EXPECT_TRUE(Png::decode(png, 17));
    const auto tooLarge = Png::decode(png, 16);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.why(), "PNG image size out of range");
    EXPECT_FALSE(Png::decode(png, 0));
}

// A large picture with a fixed row filter is deflated in pieces, one IDAT chunk each: every
// reader still gets the pixels, whatever the height, with or without a mask, and the bytes
// never change from one encode to the next.
TEST(PngCodec, LargePicturesAreCompressedInPiecesThatReadBackExactly)
{
    // The generator runs on from call to call, so a mask made after its picture gets different
    // noise.
    std::uint32_t seed = 3;
    auto noisy = [&seed](std::int32_t w, std::int32_t h) {
        auto pic = Picture::create(w, h);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Flat runs beside noise, so that both strategies have work to do.
                pic->row(y)[x] = x < w / 3 ? rgb(y, 40, 90) : seed >> 8;
            }
        return pic;
    };
    const Png::EncodeSettings settings[] = {
        Png::QuickEncoding, {1, Png::Strategy::Default, false, false}, {6, Png::Strategy::Rle, false, true}};
    // The sizes are a square, one with the prime height 257, which no equal division into several
    // pieces can fit, and a narrow one whose many rows are short.
    for (const auto& [w, h] : {std::pair{512, 512}, std::pair{300, 257}, std::pair{16, 8000}}) {
        auto pic = noisy(w, h);
        // The clone receives the mask, while pic remains the case without one.
        auto masked = pic->clone();
        auto mask = noisy(w, h);
        // The mask is reduced to greys because the file has a single alpha byte for each pixel,
        // and a coloured mask could not read back equal. Its flat third has blue 90, which makes
        // opacity 165.
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                mask->row(y)[x] = grey(colorBlue(mask->row(y)[x]));
        masked->setMask(mask);
        for (const PicturePtr& p : {pic, masked})
            for (const Png::EncodeSettings& s : settings) {
                const Bytes bytes = Png::encode(*p, s);
                std::size_t idat = 0;
                for (const auto& c : PngChunks::split(bytes))
                    idat += c.type == "IDAT";
                // More than one IDAT shows that the picture really was compressed in pieces;
                // otherwise the checks below would not test how they join.
                EXPECT_GT(idat, 1u) << w << "x" << h;
                const auto back = Png::decode(bytes).valueOr(nullptr);
                ASSERT_NE(back, nullptr) << w << "x" << h;
                EXPECT_EQ(*back, *p) << w << "x" << h;
                std::uint32_t rw = 0, rh = 0;
                const auto rgba = readRgba(bytes, &rw, &rh);
                EXPECT_EQ(rw, static_cast<std::uint32_t>(w));
                // The red byte of the last pixel, at 4 * (512 * 511 + 511) = 1048572 for the
                // square, shows that this second reader got as far as the final piece.
                EXPECT_EQ(rgba[4 * (rw * (rh - 1) + rw - 1)], colorRed(p->pixel(w - 1, h - 1)));
                // Encoding again must give identical bytes, so the result cannot depend on the
                // order in which pieces are finished.
                EXPECT_EQ(Png::encode(*p, s), bytes);
            }
    }
    // The gamma chunk, as for small pictures.
    const auto big = noisy(400, 400);
    // PNG stores gamma times 100000: 0.45455 becomes 45455, which is 0xB18F, the four bytes looked
    // for below.
    const Bytes withGamma = Png::encodeWithMask(*big, nullptr, 0.45455, Png::QuickEncoding);
    bool gamma = false;
    for (const auto& c : PngChunks::split(withGamma))
        gamma |= c.type == "gAMA" && c.data == Bytes{0, 0, 0xB1, 0x8F};
    EXPECT_TRUE(gamma);
}
