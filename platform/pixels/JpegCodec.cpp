#include "platform/pixels/JpegCodec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace Jpeg {
namespace {

// What libjpeg may hold beyond the picture it decodes into: one picture of the image's size and
// this much more. A progressive image keeps all its coefficients, two bytes a sample: three
// quarters of a picture with the chroma at half resolution, a picture and a half at full
// resolution, and is refused when they do not fit. Every other image needs a few rows and its
// tables.
constexpr std::uint64_t WorkingMemorySlack = 64ull * 1024 * 1024;

// Rows asked of libjpeg at a time: more than it ever gives at once (its largest output group
// is a few rows).
constexpr int RowsAtOnce = 16;

// The decompressor with an error manager that jumps back out of libjpeg instead of ending the
// process, and that stops at the first warning about the data.
struct Decoder {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    Failure failure = Failure::None;
    bool created = false;
};

Decoder& decoderOf(j_common_ptr info) noexcept
{
    // The error manager is the decoder's own; its client data leads back to the decoder.
    return *static_cast<Decoder*>(info->client_data);
}

[[noreturn]] void stop(Decoder& decoder, Failure failure) noexcept
{
    decoder.failure = failure;
    std::longjmp(decoder.jump, 1);
}

[[noreturn]] void stopAtError(j_common_ptr info)
{
    switch (info->err->msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        stop(decoderOf(info), Failure::OutOfMemory);
    case JERR_SOF_UNSUPPORTED:
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
        stop(decoderOf(info), Failure::Unsupported);
    default:
        stop(decoderOf(info), Failure::Damaged);
    }
}

// Level -1 is a warning about the data (cut short, corrupt entropy-coded data, a scan out of
// order): libjpeg would go on and make up the pixels it lacks, so the image is damaged. Only
// the two warnings about metadata it does not know are passed over. Other levels are traces.
void stopAtWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM)
        return;
    stop(decoderOf(info), Failure::Damaged);
}

void noOutput(j_common_ptr) {}

// The libjpeg calls, in functions that hold no C++ objects with destructors, so that the
// error jump never skips one. Each returns false when libjpeg stopped; decoder.failure says why.

bool readHeader(Decoder& decoder, std::span<const std::uint8_t> bytes)
{
    if (setjmp(decoder.jump))
        return false;
    decoder.info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = stopAtError;
    decoder.errors.emit_message = stopAtWarning;
    decoder.errors.output_message = noOutput;
    decoder.info.client_data = &decoder;
    jpeg_create_decompress(&decoder.info);
    decoder.created = true;
    jpeg_mem_src(&decoder.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&decoder.info, TRUE);
    return true;
}

// The pixels in the picture's rows: libjpeg writes 32-bit pixels whose filler byte is set; the
// picture's are 0x00RRGGBB. CMYK comes as four bytes a pixel and is turned into RGB in place.
void finishRow(Color* row, std::size_t width, bool cmyk, bool adobe) noexcept
{
    if (!cmyk) {
        for (std::size_t x = 0; x < width; ++x)
            row[x] &= 0xFFFFFFu;
        return;
    }
    auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
    for (std::size_t x = 0; x < width; ++x) {
        // Adobe's files store the inks inverted (255 is no ink), as most CMYK JPEGs are.
        int c = bytes[4 * x], m = bytes[4 * x + 1], y = bytes[4 * x + 2], k = bytes[4 * x + 3];
        if (!adobe) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[x] = rgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

bool decodeRows(Decoder& decoder, Picture& picture)
{
    if (setjmp(decoder.jump))
        return false;
    jpeg_decompress_struct& info = decoder.info;
    jpeg_start_decompress(&info);
    if (info.output_width != static_cast<JDIMENSION>(picture.width()) ||
        info.output_height != static_cast<JDIMENSION>(picture.height()) || info.output_components != 4)
        stop(decoder, Failure::Damaged);
    const bool cmyk = info.out_color_space == JCS_CMYK;
    const bool adobe = info.saw_Adobe_marker != 0;
    const auto width = static_cast<std::size_t>(picture.width());
    JSAMPROW rows[RowsAtOnce];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(RowsAtOnce, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(picture.row(static_cast<std::int32_t>(first + i)));
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, count);
        if (read == 0)
            stop(decoder, Failure::Damaged);
        for (JDIMENSION i = 0; i < read; ++i)
            finishRow(reinterpret_cast<Color*>(rows[i]), width, cmyk, adobe);
    }
    // Reads on to the end-of-image marker, so that data cut short after the last row is seen.
    jpeg_finish_decompress(&info);
    return true;
}

// What the markers after the first scan's header show: whether an end-of-image marker ends
// the image data, and how many scans the image has. Within entropy-coded data a 0xFF byte is
// always followed by 0 or a restart marker, so markers cannot be mistaken for data there; the
// segments between scans (tables, further scan headers) are passed by their lengths, as
// libjpeg passes them. Bytes after the end marker (other programs' trailers) are allowed.
struct Markers {
    bool ended = false;
    int scans = 1;
};

Markers walkMarkers(const std::uint8_t* p, const std::uint8_t* end) noexcept
{
    Markers markers;
    while (end - p >= 2) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p - 1)));
        if (!p)
            break;
        const std::uint8_t code = p[1];
        if (code == 0xFF) { // fill before a marker
            ++p;
            continue;
        }
        if (code == 0x00 || (code >= 0xD0 && code <= 0xD7) || code == 0x01) { // data, restarts
            p += 2;
            continue;
        }
        if (code == 0xD9) {
            markers.ended = true;
            break;
        }
        if (end - p < 4)
            break;
        const std::size_t length = std::size_t{p[2]} << 8 | p[3];
        if (length < 2 || static_cast<std::size_t>(end - p - 2) < length)
            break;
        markers.scans += code == 0xDA;
        p += 2 + length;
    }
    return markers;
}

// The number of 8 x 8 blocks of all components: a Huffman-coded image spends at least one bit
// on each, for its DC coefficient.
std::uint64_t blockCount(const jpeg_decompress_struct& info) noexcept
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += std::uint64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
    return blocks;
}

// Checks what the header tells before anything is allocated for the pixels, and sets up the
// output; Failure::None when decoding may go on.
Failure prepare(jpeg_decompress_struct& info, std::span<const std::uint8_t> bytes, std::int32_t maxSide) noexcept
{
    const auto side = static_cast<JDIMENSION>(std::clamp(maxSide, 0, Png::MaxDecodeSide));
    if (info.image_width == 0 || info.image_height == 0)
        return Failure::Damaged;
    if (info.image_width > side || info.image_height > side)
        return Failure::TooLarge;
    const std::uint8_t* data = info.src->next_input_byte;
    const std::uint8_t* end = bytes.data() + bytes.size();
    const Markers markers = walkMarkers(data, end);
    if (!markers.ended)
        return Failure::Damaged;
    if (markers.scans > MaxScans)
        return Failure::Unsupported;
    if (!info.arith_code && static_cast<std::uint64_t>(end - data) * 8 < blockCount(info))
        return Failure::Damaged;

    switch (info.jpeg_color_space) {
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        break;
    default:
        info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        break;
    }
    // Beyond this libjpeg would need a backing store, which it has not, and stops.
    const std::uint64_t picture = std::uint64_t{info.image_width} * info.image_height * sizeof(Color);
    info.mem->max_memory_to_use = static_cast<long>(picture + WorkingMemorySlack);
    return Failure::None;
}

} // namespace

bool hasSignature(std::span<const std::uint8_t> bytes) noexcept
{
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

Result<PicturePtr, Failure> decode(std::span<const std::uint8_t> bytes, std::int32_t maxSide)
{
    Failure why = Failure::Damaged;
    PicturePtr picture;
    if (hasSignature(bytes)) {
        auto decoder = std::make_unique<Decoder>();
        if (readHeader(*decoder, bytes)) {
            why = prepare(decoder->info, bytes, maxSide);
            if (why == Failure::None) {
                try {
                    picture = Picture::createForOverwrite(static_cast<std::int32_t>(decoder->info.image_width),
                                                          static_cast<std::int32_t>(decoder->info.image_height));
                } catch (const std::bad_alloc&) {
                    why = Failure::OutOfMemory;
                }
            }
            if (picture && !decodeRows(*decoder, *picture)) {
                picture.reset();
                why = decoder->failure;
            }
        } else {
            why = decoder->failure;
        }
        if (decoder->created)
            jpeg_destroy_decompress(&decoder->info);
    }
    if (!picture)
        return Failed{why};
    return picture;
}

} // namespace Jpeg
