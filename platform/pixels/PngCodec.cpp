#include "platform/pixels/PngCodec.h"

#include "platform/base/ByteOrder.h"
#include "platform/pixels/ParallelDeflate.h"
#include "platform/process/Parallel.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace Png {
namespace {

// Ancillary chunks are skipped unread, so no chunk but the image data ever needs more.
constexpr png_alloc_size_t MaxChunkBytes = 8u * 1024u * 1024u;

// Deflate turns one byte into at most 1032: a match of 258 bytes coded in two bits.
constexpr std::uint64_t MostInflatedPerByte = 1032;

// What the chunk walk learns of an image before libpng reads it.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int compression = 0;
    int filter = 0;
    int interlace = 0;
    std::uint64_t imageDataBytes = 0; // all IDAT data together

    bool interlaced() const noexcept { return interlace == 1; }
};

// Walks the chunks from the signature to IEND by their lengths alone. Empty when they lie
// whole within the bytes and begin with a header; otherwise what is wrong.
std::string walkChunks(std::span<const std::uint8_t> bytes, Layout* layout)
{
    std::size_t pos = 8;
    for (bool first = true;; first = false) {
        if (bytes.size() - pos < 12)
            return "cut short";
        const std::uint32_t length = ByteOrder::getBE32(bytes, pos);
        const std::uint8_t* type = bytes.data() + pos + 4;
        if (length > PNG_UINT_31_MAX)
            return "bad chunk length";
        if (length > bytes.size() - pos - 12)
            return "cut short";
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
                return "no image header";
            const std::uint8_t* header = type + 4;
            layout->width = ByteOrder::getBE32(bytes, pos + 8);
            layout->height = ByteOrder::getBE32(bytes, pos + 12);
            layout->bitDepth = header[8];
            layout->colorType = header[9];
            layout->compression = header[10];
            layout->filter = header[11];
            layout->interlace = header[12];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            layout->imageDataBytes += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return {};
        }
        pos += 12 + static_cast<std::size_t>(length);
    }
}

// Whether the header's colour type, bit depth and methods are ones PNG defines.
bool isValidHeader(const Layout& layout) noexcept
{
    const int depth = layout.bitDepth;
    bool depthFits = false;
    switch (layout.colorType) {
    case 0:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2:
    case 4:
    case 6:
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    return depthFits && layout.compression == 0 && layout.filter == 0 &&
           (layout.interlace == 0 || layout.interlace == 1);
}

// The fewest bytes of pixel data the rows of a valid header hold, filter bytes not counted.
std::uint64_t leastPixelBytes(const Layout& layout) noexcept
{
    static constexpr int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    return std::uint64_t{layout.width} * layout.height *
           static_cast<std::uint64_t>(channels[layout.colorType] * layout.bitDepth) / 8;
}

// Where the row callbacks put the image: straight into the rows of the picture, one 32-bit
// pixel each, laid out as the picture's pixels are (0xAARRGGBB in the machine's byte order),
// the alpha byte zero for an image without transparency.
struct Target {
    const Layout* layout;
    Picture* picture;
    bool hasAlpha = false;
    bool ended = false;
    bool complete = false;
    // The bytes a pixel of a row as the image stores them (3 for RGB, 4 for RGBA), where the
    // rows are converted here rather than by libpng; 0 where libpng converts them.
    int storedBytes = 0;
};

// The pixels of an 8-bit RGB (3 bytes a pixel) or RGBA (4) row as a picture's, 0xAARRGGBB
// (the alpha byte zero without alpha), on a little-endian machine. A pixel's bytes read as one
// word are 0x..BBGGRR, reversed 0xRRGGBB..: the RGB pixel is that shifted down a byte, the
// RGBA one that turned by a byte. The last RGB pixel is read byte by byte, since a word would
// reach beyond the row.
void pixelsFromStored(const std::uint8_t* __restrict in, Color* __restrict out, std::size_t width,
                      int storedBytes) noexcept
{
    if (storedBytes == 4) {
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, in + 4 * x, 4);
            out[x] = std::rotr(__builtin_bswap32(word), 8);
        }
        return;
    }
    std::size_t x = 0;
    for (; x + 1 < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, in + 3 * x, 4);
        out[x] = __builtin_bswap32(word) >> 8;
    }
    if (x < width)
        out[x] = rgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
}

void errorToText(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Called when the image data begins: every chunk before it has been read.
void startImage(png_structp png, png_infop info)
{
    auto* target = static_cast<Target*>(png_get_progressive_ptr(png));
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    target->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    constexpr bool littleEndian = std::endian::native == std::endian::little;

    // 8-bit RGB and RGBA rows in order, the forms nearly every PNG has, are taken as they
    // are stored and converted by takeRow, faster than by libpng's own transformations.
    if (littleEndian && bitDepth == 8 && !trns && !target->layout->interlaced() &&
        (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)) {
        target->storedBytes = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
        png_read_update_info(png, info);
        if (png_get_image_width(png, info) != target->layout->width ||
            png_get_image_height(png, info) != target->layout->height ||
            png_get_rowbytes(png, info) !=
                static_cast<png_size_t>(target->layout->width) * static_cast<png_size_t>(target->storedBytes))
            png_error(png, "unexpected PNG row layout");
        return;
    }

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
    // Red, green and blue (and alpha, when there is one) become one 32-bit pixel 0xAARRGGBB in
    // the machine's byte order: B G R A in memory on a little-endian machine, A R G B on a
    // big-endian one. Without transparency the top byte is a zero filler, as in the picture.
    if (littleEndian)
        png_set_bgr(png);
    if (target->hasAlpha) {
        if (!littleEndian)
            png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_image_width(png, info) != target->layout->width ||
        png_get_image_height(png, info) != target->layout->height ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(target->layout->width) * 4)
        png_error(png, "unexpected PNG row layout");
}

void takeRow(png_structp png, png_bytep row, png_uint_32 y, int)
{
    auto* target = static_cast<Target*>(png_get_progressive_ptr(png));
    if (y >= target->layout->height)
        return;
    if (target->storedBytes != 0) {
        pixelsFromStored(row, target->picture->row(static_cast<std::int32_t>(y)), target->layout->width,
                         target->storedBytes);
        return;
    }
    // An interlaced image comes pass by pass: each pass combines its pixels into the row, and
    // the last pass leaves every pixel written.
    png_progressive_combine_row(png, reinterpret_cast<png_bytep>(target->picture->row(static_cast<std::int32_t>(y))),
                                row);
}

// Called at IEND. libpng ends the image data early, with a warning, where it cannot inflate
// it; the rows are complete only when the last row of the last pass has been read.
void endImage(png_structp png, png_infop)
{
    auto* target = static_cast<Target*>(png_get_progressive_ptr(png));
    target->ended = true;
    target->complete = target->layout->interlaced() ? png_get_current_pass_number(png) >= 7
                                                    : png_get_current_row_number(png) >= target->layout->height;
}

// The libpng calls of a decode, kept free of C++ objects with destructors so that the error
// longjmp never skips one. libpng's progressive reader is given all bytes at once: unlike the
// sequential one it stops inflating at the first byte beyond the last row, so compressed data
// after the rows costs nothing. Returns false on error; `error` holds libpng's message.
bool decodeInto(std::span<const std::uint8_t> bytes, Target* target, std::string* error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, errorToText, ignoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, MaxDecodeSide, MaxDecodeSide);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, MaxChunkBytes);
    // Only the pixels matter here: text, colour profiles and the other ancillary chunks (all but
    // tRNS) are skipped without being buffered or inflated, whatever length they declare.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_progressive_read_fn(png, target, startImage, takeRow, endImage);
    png_process_data(png, info, const_cast<png_bytep>(bytes.data()), bytes.size());
    if (!target->ended)
        png_error(png, "unexpected end of PNG data");
    if (!target->complete)
        png_error(png, "image data ends before the last row");
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Where the rows of an encode come from: the picture's pixels, and with a mask its opacity,
// converted one row at a time into a buffer of 8-bit RGB or RGBA.
struct RowSource {
    const Picture* picture;
    const Picture* mask; // null: RGB
    std::uint8_t* row;   // one row of the encoded image
};

// Writes row y of the encoded image at out: R, G, B (and A) bytes in memory order, whatever
// the machine's byte order. On a little-endian machine each pixel is made as one word whose
// bytes in memory are those, so that the compiler takes several pixels at once.
void convertRowInto(const Picture& picture, const Picture* mask, std::int32_t y, std::uint8_t* out) noexcept
{
    const Color* __restrict p = picture.row(y);
    std::uint8_t* __restrict o = out;
    const auto width = static_cast<std::size_t>(picture.width());
    constexpr bool littleEndian = std::endian::native == std::endian::little;
    if (mask) {
        const Color* __restrict m = mask->row(y);
        for (std::size_t x = 0; x < width; ++x) {
            const Color c = p[x];
            if constexpr (littleEndian) {
                // 0xAABBGGRR, alpha = 255 - the mask's blue (maskOpacity).
                const std::uint32_t word = ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16) | (~m[x] << 24);
                std::memcpy(o + 4 * x, &word, 4);
            } else {
                const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                              static_cast<std::uint8_t>(c), maskOpacity(m[x])};
                std::memcpy(o + 4 * x, rgba, 4);
            }
        }
    } else {
        std::size_t x = 0;
        if constexpr (littleEndian) {
            // Four bytes a pixel, 0x00BBGGRR (0x00RRGGBB with its bytes reversed and shifted),
            // each overwriting the spare byte of the one before; the last pixel, whose spare
            // byte would fall beyond the row, is written below.
            for (; x + 1 < width; ++x) {
                const std::uint32_t word = __builtin_bswap32(p[x]) >> 8;
                std::memcpy(o + 3 * x, &word, 4);
            }
        }
        for (; x < width; ++x) {
            const Color c = p[x];
            o[3 * x] = static_cast<std::uint8_t>(c >> 16);
            o[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            o[3 * x + 2] = static_cast<std::uint8_t>(c);
        }
    }
}

void convertRow(const RowSource& source, std::int32_t y) noexcept
{
    convertRowInto(*source.picture, source.mask, y, source.row);
}

// The pixels of rows [from, to) (from > 0) that repeat the pixel above them, mask and all.
std::size_t repeatsInRows(const Picture& picture, const Picture* mask, std::int32_t from, std::int32_t to) noexcept
{
    const std::int32_t width = picture.width();
    std::size_t same = 0;
    for (std::int32_t y = from; y < to; ++y) {
        const Color* above = picture.row(y - 1);
        const Color* p = picture.row(y);
        const Color* maskAbove = mask ? mask->row(y - 1) : p;
        const Color* m = mask ? mask->row(y) : p;
        for (std::int32_t x = 0; x < width; ++x)
            same += static_cast<std::size_t>((p[x] == above[x]) & (m[x] == maskAbove[x]));
    }
    return same;
}

// True when at least a quarter of the pixels below the first row repeat the pixel above them,
// mask and all (Strategy::ByContent).
bool repeatMuch(const Picture& picture, std::size_t same) noexcept
{
    const std::int32_t width = picture.width();
    const std::size_t compared = static_cast<std::size_t>(width) * static_cast<std::size_t>(picture.height() - 1);
    return compared > 0 && same * 4 >= compared;
}

// The zlib strategy of settings; same counts the repeating pixels when it is known already.
int zlibStrategy(const EncodeSettings& settings, const RowSource& source, std::size_t same = SIZE_MAX) noexcept
{
    switch (settings.strategy) {
    case Strategy::Rle:
        return Z_RLE;
    case Strategy::ByContent:
        if (same == SIZE_MAX)
            same = repeatsInRows(*source.picture, source.mask, 1, source.picture->height());
        return repeatMuch(*source.picture, same) ? Z_DEFAULT_STRATEGY : Z_RLE;
    case Strategy::Default:
        break;
    }
    return Z_DEFAULT_STRATEGY;
}

// The libpng calls of an encode, kept free of C++ objects with destructors so that the error
// longjmp never skips one. Returns false on error; `error` holds libpng's message.
bool encodeRows(Bytes* out, std::string* error, double gamma, const EncodeSettings& settings, const RowSource& source)
{
    const auto width = static_cast<std::uint32_t>(source.picture->width());
    const auto height = static_cast<std::uint32_t>(source.picture->height());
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
    png_set_compression_level(png, std::clamp(settings.compression, 0, 9));
    png_set_compression_strategy(png, zlibStrategy(settings, source));
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   settings.adaptiveFilters ? PNG_ALL_FILTERS
                   : settings.upFilter      ? PNG_FILTER_UP
                                            : PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, source.mask ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma > 0)
        png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        convertRow(source, static_cast<std::int32_t>(y));
        png_write_row(png, source.row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The rows [from, to) of a picture with one fixed filter (Up or none), each behind its filter
// byte, as deflate takes them, written at out; counts the pixels that repeat the one above.
void filterRows(const RowSource& source, std::size_t rowBytes, bool upFilter, std::int32_t from, std::int32_t to,
                std::uint8_t* out, std::size_t* same)
{
    const Picture& picture = *source.picture;
    const std::size_t stride = rowBytes + 1;
    for (std::int32_t y = from; y < to; ++y)
        convertRowInto(picture, source.mask, y, out + stride * static_cast<std::size_t>(y - from) + 1);
    *same = repeatsInRows(picture, source.mask, std::max(from, 1), to);
    if (!upFilter) {
        for (std::int32_t y = from; y < to; ++y)
            out[stride * static_cast<std::size_t>(y - from)] = 0;
        return;
    }
    // Each row less the one above, from the last row up, so that the row above is still whole;
    // the row above the first of the picture is zero, as the format has it.
    for (std::int32_t y = to - 1; y > from; --y) {
        std::uint8_t* row = out + stride * static_cast<std::size_t>(y - from);
        const std::uint8_t* above = row - stride;
        row[0] = 2;
        for (std::size_t i = 1; i <= rowBytes; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
    out[0] = 2;
    if (from > 0) {
        std::vector<std::uint8_t> above(rowBytes);
        convertRowInto(picture, source.mask, from - 1, above.data());
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(out[1 + i] - above[i]);
    }
}

// A large picture with a fixed filter: the rows filtered and deflated in pieces side by side,
// each piece's data in an IDAT chunk of its own.
Bytes encodeInPieces(const RowSource& source, std::size_t rowBytes, double gamma, const EncodeSettings& settings)
{
    const Picture& picture = *source.picture;
    const std::size_t stride = rowBytes + 1;
    const std::size_t size = stride * static_cast<std::size_t>(picture.height());
    const std::vector<std::size_t> ends = ParallelDeflate::pieceEnds(size, stride);
    const auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::vector<std::size_t> repeats(ends.size());
    Parallel::forEach(ends.size(), [&](std::size_t piece, unsigned) {
        const std::size_t start = piece == 0 ? 0 : ends[piece - 1];
        filterRows(source, rowBytes, settings.upFilter, static_cast<std::int32_t>(start / stride),
                   static_cast<std::int32_t>(ends[piece] / stride), filtered.get() + start, &repeats[piece]);
    });
    std::size_t same = 0;
    for (const std::size_t count : repeats)
        same += count;
    const std::vector<ParallelDeflate::Part> parts = ParallelDeflate::compress(
        {filtered.get(), size}, ends, std::clamp(settings.compression, 0, 9), zlibStrategy(settings, source, same));

    std::size_t total = 8 + 25 + 16 + 12;
    for (const ParallelDeflate::Part& part : parts)
        total += 12 + part.size;
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(total);
    Bytes header;
    ByteOrder::putBE32(header, static_cast<std::uint32_t>(picture.width()));
    ByteOrder::putBE32(header, static_cast<std::uint32_t>(picture.height()));
    // 8 bits a channel, RGBA or RGB, deflate, adaptive filter method, not interlaced.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(source.mask ? 6 : 2), 0, 0, 0});
    appendChunk(out, "IHDR", header);
    if (gamma > 0) {
        Bytes value;
        ByteOrder::putBE32(value, static_cast<std::uint32_t>(png_fixed_point(gamma * 100000 + 0.5)));
        appendChunk(out, "gAMA", value);
    }
    for (const ParallelDeflate::Part& part : parts)
        appendChunk(out, "IDAT", part.view());
    appendChunk(out, "IEND", {});
    return out;
}

Bytes encodePixels(const Picture& picture, const Picture* mask, double gamma, const EncodeSettings& settings)
{
    if (picture.isEmpty())
        throw std::invalid_argument("a PNG needs at least one pixel");
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * (mask ? 4 : 3);
    const std::size_t filteredSize = (rowBytes + 1) * static_cast<std::size_t>(picture.height());
    if (!settings.adaptiveFilters && filteredSize >= 2 * ParallelDeflate::PieceBytes) {
        return encodeInPieces(RowSource{&picture, mask, nullptr}, rowBytes, gamma, settings);
    }
    std::vector<std::uint8_t> row(rowBytes);
    // Room for what deflate makes of pixels that do not compress (a little more than the
    // filtered rows themselves), so that the bytes are never moved while they grow; memory
    // that is not written to stays untouched.
    const std::size_t filtered = (rowBytes + 1) * static_cast<std::size_t>(picture.height());
    Bytes out;
    out.reserve(filtered + filtered / 64 + 1024);
    std::string error;
    if (!encodeRows(&out, &error, gamma, settings, RowSource{&picture, mask, row.data()}))
        throw std::runtime_error("PNG encoding failed: " + error);
    if (out.capacity() / 2 > out.size())
        out.shrink_to_fit();
    return out;
}

} // namespace

void appendChunk(Bytes& out, const char* type, std::span<const std::uint8_t> data)
{
    const std::size_t start = out.size();
    ByteOrder::putBE32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start + 4, static_cast<uInt>(4 + data.size()));
    ByteOrder::putBE32(out, static_cast<std::uint32_t>(crc));
}

bool hasSignature(std::span<const std::uint8_t> bytes) noexcept
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<DeclaredSize> declaredSize(std::span<const std::uint8_t> bytes) noexcept
{
    // The signature, then the header chunk's length and type, then its width and height.
    if (!hasSignature(bytes) || bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return DeclaredSize{ByteOrder::getBE32(bytes, 16), ByteOrder::getBE32(bytes, 20)};
}

Result<PicturePtr> decode(std::span<const std::uint8_t> bytes, std::int32_t maxSide, Transparency transparency)
{
    auto fail = [](std::string why) { return Failed{std::move(why)}; };
    if (!hasSignature(bytes))
        return fail("not a PNG image");
    Layout layout;
    if (const std::string damage = walkChunks(bytes, &layout); !damage.empty())
        return fail("damaged PNG image: " + damage);
    const auto side = static_cast<std::uint32_t>(std::clamp(maxSide, 0, MaxDecodeSide));
    if (layout.width == 0 || layout.height == 0 || layout.width > side || layout.height > side)
        return fail("PNG image size out of range");
    if (!isValidHeader(layout))
        return fail("damaged PNG image: bad image header");
    // Nothing is allocated for the pixels before there is compressed data enough to fill them,
    // and the picture is left as the system gives it: only rows that are decoded touch memory,
    // so data that breaks early costs no more than it holds. The rows are complete (or the
    // decode fails) before a pixel is read.
    if (layout.imageDataBytes == 0)
        return fail("damaged PNG image: no image data");
    if (layout.imageDataBytes < leastPixelBytes(layout) / MostInflatedPerByte)
        return fail("damaged PNG image: too little image data for its size");

    PicturePtr picture;
    try {
        picture = Picture::createForOverwrite(static_cast<std::int32_t>(layout.width),
                                              static_cast<std::int32_t>(layout.height));
    } catch (const std::bad_alloc&) {
        return fail(OutOfMemoryError);
    }
    Target target{&layout, picture.get()};
    std::string message;
    if (!decodeInto(bytes, &target, &message))
        return fail(message.empty() ? "damaged PNG image" : "damaged PNG image: " + message);
    if (!target.hasAlpha)
        return picture;
    // The alpha byte of every pixel goes into the mask, or flattens the pixel over white.
    PicturePtr mask;
    if (transparency == Transparency::Mask) {
        try {
            mask = Picture::createForOverwrite(picture->width(), picture->height());
        } catch (const std::bad_alloc&) {
            return fail(OutOfMemoryError);
        }
    }
    for (std::int32_t y = 0; y < picture->height(); ++y)
        separateOpacity(picture->row(y), mask ? mask->row(y) : nullptr, static_cast<std::size_t>(picture->width()));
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
    if (!mask) {
        const Picture opaque(picture.width(), picture.height(), Black);
        return encodePixels(picture, &opaque, gamma, settings);
    }
    return encodePixels(picture, mask, gamma, settings);
}

} // namespace Png
