/*
 * Converts between PNG bytes in memory and pictures by driving libpng. Decoding has libpng bring
 * whatever pixel format it finds to 8-bit RGBA in one buffer, then splits that into a picture and,
 * where there is transparency, a mask. Encoding interleaves the picture and optional mask into RGB
 * or RGBA rows, which libpng compresses into a growing byte vector. The buffers belong to the
 * callers of the two libpng routines, so a longjmp out of libpng leaves them intact.
 */
#include "PngCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace png {
namespace {

struct ReadState {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. With size 100 and pos 90, a request
    // for 20 bytes exceeds the 10 left and ends the decode through png_error, which does not
    // return.
    if (length > state->size - state->pos)
        png_error(png, "unexpected end of PNG data");
    std::memcpy(out, state->data + state->pos, length);
    state->pos += length;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed explicitly because libpng replaces a null flush function by its own, which treats the io
// pointer as a FILE*.
void flushNothing(png_structp) {}

void errorToText(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message;
    // libpng does not allow an error handler to return. The text is copied first, since the jump
    // goes straight to the setjmp branch of the running decode or encode.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The libpng calls of a decode, kept free of C++ objects with destructors so that the
// error longjmp never skips one. Returns false on error; `error` holds libpng's message.
bool decodeInto(ReadState* state, std::string* error, std::uint32_t* width, std::uint32_t* height,
                bool* hasAlpha, std::vector<std::uint8_t>* rgba, std::vector<png_bytep>* rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, errorToText, ignoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Later libpng errors come back here with a nonzero value. Both pointers were set before
    // setjmp and stay unchanged until a jump, so they still hold their values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, readFromMemory);
    // Set before png_read_info so that a header declaring a larger side, say 8193, fails there,
    // ahead of the pixel allocation.
    png_set_user_limits(png, MaxDecodeSide, MaxDecodeSide);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    png_read_info(png, info);

    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    *hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || trns;

    // From here on the formats are steered to four 8-bit channels. A 2-bit grey sample of 1, for
    // example, expands to 85, becomes RGB 85, 85, 85 and gets 255 as its fourth byte.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (trns)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds the opaque byte only to pixels that have no alpha by now; stored alpha and alpha made
    // from tRNS stay.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer below has room for exactly four bytes a pixel, 40 for a row of width 10, so
    // another row size must stop here before libpng writes through the row pointers.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(*width) * 4)
        png_error(png, "unexpected PNG row layout");

    rgba->resize(static_cast<std::size_t>(*width) * *height * 4);
    // The row pointers aim into rgba, which must not be resized again while they are in use.
    rows->resize(*height);
    for (std::uint32_t y = 0; y < *height; ++y)
        (*rows)[y] = rgba->data() + static_cast<std::size_t>(y) * *width * 4;
    png_read_image(png, rows->data());
    // Reads on to the end chunk, so data cut off after the last row still counts as an error.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encodeRows(Bytes* out, std::string* error, std::uint32_t width, std::uint32_t height, bool alpha,
                double gamma, const EncodeSettings& settings, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, errorToText, ignoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, writeToMemory, flushNothing);
    // Levels outside 0 to 9 are pulled in: 12 becomes 9.
    png_set_compression_level(png, std::clamp(settings.compression, 0, 9));
    png_set_compression_strategy(png, settings.strategy == Strategy::Rle ? Z_RLE : Z_DEFAULT_STRATEGY);
    // adaptiveFilters wins over upFilter, which counts only when the former is off.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   settings.adaptiveFilters ? PNG_ALL_FILTERS : settings.upFilter ? PNG_FILTER_UP : PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma > 0)
        png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes encodePixels(const Picture& picture, const Picture* mask, double gamma, const EncodeSettings& settings)
{
    if (picture.isEmpty())
        throw std::invalid_argument("a PNG needs at least one pixel");
    const std::uint32_t width = static_cast<std::uint32_t>(picture.width());
    const std::uint32_t height = static_cast<std::uint32_t>(picture.height());
    const bool alpha = mask != nullptr;
    // Must agree with the colour type encodeRows declares, since libpng derives the bytes in a row
    // from that: width 10 means 30 for RGB, 40 for RGBA.
    const std::size_t channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* o = pixels.data() + static_cast<std::size_t>(y) * width * channels;
        rows[y] = o;
        const Color* p = picture.row(static_cast<std::int32_t>(y));
        const Color* m = alpha ? mask->row(static_cast<std::int32_t>(y)) : nullptr;
        for (std::uint32_t x = 0; x < width; ++x) {
            *o++ = static_cast<std::uint8_t>(colorRed(p[x]));
            *o++ = static_cast<std::uint8_t>(colorGreen(p[x]));
            *o++ = static_cast<std::uint8_t>(colorBlue(p[x]));
            if (alpha)
                *o++ = maskOpacity(m[x]);
        }
    }
    Bytes out;
    // Only a first guess: 100 by 100 RGB pixels reserve 30000 / 4 + 64 = 7564 bytes, and
    // writeToMemory grows the vector beyond that.
    out.reserve(pixels.size() / 4 + 64);
    std::string error;
    if (!encodeRows(&out, &error, width, height, alpha, gamma, settings, rows.data()))
        throw std::runtime_error("PNG encoding failed: " + error);
    return out;
}

} // namespace

bool hasSignature(std::span<const std::uint8_t> bytes) noexcept
{
    // The length test comes first because png_sig_cmp reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

PicturePtr decode(std::span<const std::uint8_t> bytes, std::string* error)
{
    std::string message;
    auto fail = [&](const std::string& why) -> PicturePtr {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!hasSignature(bytes))
        return fail("not a PNG image");
    ReadState state{bytes.data(), bytes.size(), 0};
    std::uint32_t width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> rgba;
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = decodeInto(&state, &message, &width, &height, &hasAlpha, &rgba, &rows);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for the PNG image");
    }
    if (!ok)
        return fail(message.empty() ? "damaged PNG image" : "damaged PNG image: " + message);
    if (width == 0 || height == 0 || width > MaxDecodeSide || height > MaxDecodeSide)
        return fail("PNG image size out of range");

    auto picture = Picture::create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    PicturePtr mask = hasAlpha ? Picture::create(picture->width(), picture->height()) : nullptr;
    for (std::int32_t y = 0; y < picture->height(); ++y) {
        const std::uint8_t* in = rows[static_cast<std::size_t>(y)];
        Color* p = picture->row(y);
        Color* m = mask ? mask->row(y) : nullptr;
        for (std::int32_t x = 0; x < picture->width(); ++x, in += 4) {
            p[x] = rgb(in[0], in[1], in[2]);
            if (m)
                m[x] = maskFromOpacity(in[3]);
        }
    }
    if (mask)
        picture->setMask(std::move(mask));
    return picture;
}

Bytes encode(const Picture& picture, int compression)
{
    return encode(picture, EncodeSettings{compression});
}

Bytes encode(const Picture& picture, const EncodeSettings& settings)
{
    return encodePixels(picture, picture.mask().get(), -1.0, settings);
}

Bytes encodeWithMask(const Picture& picture, const Picture* mask, double gamma, int compression)
{
    return encodeWithMask(picture, mask, gamma, EncodeSettings{compression});
}

Bytes encodeWithMask(const Picture& picture, const Picture* mask, double gamma, const EncodeSettings& settings)
{
    if (mask && (mask->width() != picture.width() || mask->height() != picture.height()))
        throw std::invalid_argument("a mask must have its picture's size");
    // Unlike encode, a null mask still gives an RGBA file, so an all-Black mask, which stands for
    // full opacity, is made for the call.
    if (!mask) {
        const Picture opaque(picture.width(), picture.height(), Black);
        return encodePixels(picture, &opaque, gamma, settings);
    }
    return encodePixels(picture, mask, gamma, settings);
}

} // namespace png
