#include "platform/pixels/JpegCodec.h"

#include <algorithm>
#include <array>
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

// What libjpeg may hold beyond the coefficients of an image of several scans: its tables and
// the few rows it works on. The picture itself is ours, decoded into row by row.
constexpr std::uint64_t WorkingMemorySlack = 64ull * 1024 * 1024;

// Rows asked of libjpeg at a time: more than it ever gives at once (its largest output group
// is a few rows).
constexpr int RowsAtOnce = 16;

// Arithmetic-coded data may end before its last symbols are decoded: its encoder leaves out the
// zero bytes that would end it, and its decoder, meeting the marker after the data, reads on as
// if it read zeros. The decoder alone cannot tell data cut short from data whose end was left
// out, and would make up the rest of a cut image without a warning. So it is given, before each
// marker that ends arithmetic-coded data, as many zero bytes as that data could have left out,
// then one other byte: a decoder that reads past the zeros ran out of data. Little is left out:
// a symbol the coder has learnt to expect costs at least 1/32768 of a bit, so that a flat
// 8192 x 8192 CMYK image leaves out 48 bytes and a thousand blocks far less than a byte; but a
// bit coded at a fixed probability, as a refinement scan codes one a block, costs a whole bit.
// Data cut short needs far more zeros to go on, its statistics expecting what came before.
constexpr std::uint64_t LeftOutBase = 64;
constexpr std::uint64_t BlocksPerLeftOutByte = 1024;
constexpr std::uint64_t RefinedBlocksPerLeftOutByte = 8;

// Markers without a name in jpeglib.h.
constexpr std::uint8_t StartOfImage = 0xD8, EndOfImage = 0xD9, StartOfScan = 0xDA, Temporary = 0x01;

constexpr std::uint8_t ZeroBytes[4096] = {};
// The byte after the zeros: not zero, not the start of a marker.
constexpr std::uint8_t PastTheZeros[1] = {0x01};
// What the decoder reads after the end of the bytes: an end-of-image marker, as libjpeg's own
// memory source gives it.
constexpr std::uint8_t EndMarker[2] = {0xFF, EndOfImage};

// Where the source stands: giving real bytes; the data before a marker given, the zeros next;
// the zeros given, the byte past them next.
enum class Feed { Bytes, Zeros, PastZeros };

// The decompressor with an error manager that jumps back out of libjpeg instead of ending the
// process, and that stops at the first warning about the data; its source of bytes and its
// watch over the rows it decodes.
struct Decoder {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    Failure failure = Failure::None;
    bool created = false;

    const std::uint8_t* next = nullptr; // the first byte not given to libjpeg yet
    const std::uint8_t* end = nullptr;
    // Arithmetic-coded: the zeros are given before the markers that end its data.
    bool arithmetic = false;
    bool inScan = false; // next lies within entropy-coded data
    Feed feed = Feed::Bytes;
    std::uint64_t zerosLeft = 0;
    // The decoder was given the byte past the zeros: it ran out of data, unless the marker
    // reader skips that byte on its way to the marker, which it says.
    bool pastZeros = false;
    // The decoder was given the end marker that stands for the bytes' end.
    bool pastEnd = false;
};

Decoder& decoderOf(j_common_ptr info) noexcept
{
    // The error manager is the decoder's own; its client data leads back to the decoder.
    return *static_cast<Decoder*>(info->client_data);
}

Decoder& decoderOf(j_decompress_ptr info) noexcept
{
    return decoderOf(reinterpret_cast<j_common_ptr>(info));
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

// Level -1 is a warning. One about the data (cut short, a bad code, a marker where data should
// be, a restart marker out of place, a scan out of order) means libjpeg would go on and make up
// the pixels it lacks, so the image is damaged. Passed over are those that cost no pixel: a
// parameter libjpeg ignores or repairs (a sequential scan's spectral selection and successive
// approximation, which phones and cameras write wrong, and which it takes as the whole block),
// metadata it does not know or cannot read (a JFIF version, an Adobe transform, an ICC profile),
// and bytes it skips on its way to a marker (a scan whose data they cut short says so itself).
// Other levels are traces.
void stopAtWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code == JWRN_NOT_SEQUENTIAL || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC)
        return;
    if (code == JWRN_EXTRANEOUS_DATA) {
        // Among the bytes skipped was the one past the zeros: the data did not run out.
        decoderOf(info).pastZeros = false;
        return;
    }
    stop(decoderOf(info), Failure::Damaged);
}

void noOutput(j_common_ptr) {}

// Called between the rows libjpeg decodes, of the picture and of each scan it reads first.
void watchProgress(j_common_ptr info)
{
    Decoder& decoder = decoderOf(info);
    if (decoder.pastZeros)
        stop(decoder, Failure::Damaged);
}

// ---- The source of bytes -----------------------------------------------------------------------

void give(jpeg_source_mgr& source, const std::uint8_t* bytes, std::size_t count) noexcept
{
    source.next_input_byte = bytes;
    source.bytes_in_buffer = count;
}

bool isRestart(std::uint8_t code) noexcept
{
    return code >= JPEG_RST0 && code <= JPEG_RST0 + 7;
}

// The first marker at or after p within entropy-coded data: a 0xFF byte (the first of fill
// bytes) followed by a code other than 0 (a data byte 0xFF); end when there is none.
const std::uint8_t* nextMarker(const std::uint8_t* p, const std::uint8_t* end) noexcept
{
    while (end - p >= 2) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p - 1)));
        if (!p)
            return end;
        const std::uint8_t* code = p + 1;
        while (code < end && *code == 0xFF)
            ++code;
        if (code == end)
            return end;
        if (*code != 0)
            return p;
        p = code + 1;
    }
    return end;
}

// The end of the markers and segments that start at p, as libjpeg reads them (bytes between
// them skipped): just after the header of the next scan, whose data follows, or the end when
// no scan follows.
const std::uint8_t* afterSegments(const std::uint8_t* p, const std::uint8_t* end, bool* scanFollows) noexcept
{
    *scanFollows = false;
    for (;;) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (!p)
            return end;
        while (p < end && *p == 0xFF)
            ++p;
        if (p == end)
            return end;
        const std::uint8_t code = *p++;
        if (code == 0 || code == Temporary || code == StartOfImage || isRestart(code))
            continue;
        if (code == EndOfImage || end - p < 2)
            return end;
        const std::size_t length = std::size_t{p[0]} << 8 | p[1];
        if (static_cast<std::size_t>(end - p) < length)
            return end;
        p += length;
        if (code == StartOfScan) {
            *scanFollows = true;
            return p;
        }
    }
}

// The zero bytes that the data before the marker about to be read may have left out: as many as
// the blocks of the current restart interval, or of the whole scan, could leave out.
std::uint64_t leftOutAtMost(const jpeg_decompress_struct& info) noexcept
{
    const std::uint64_t mcus = info.restart_interval != 0 ? info.restart_interval
                                                          : std::uint64_t{info.MCUs_per_row} * info.MCU_rows_in_scan;
    const std::uint64_t blocks = mcus * static_cast<std::uint64_t>(std::max(info.blocks_in_MCU, 1));
    return LeftOutBase + blocks / (info.Ah != 0 ? RefinedBlocksPerLeftOutByte : BlocksPerLeftOutByte);
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    Decoder& decoder = decoderOf(info);
    jpeg_source_mgr& source = decoder.source;
    switch (decoder.feed) {
    case Feed::Zeros: {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(decoder.zerosLeft, sizeof ZeroBytes));
        decoder.zerosLeft -= count;
        if (decoder.zerosLeft == 0)
            decoder.feed = Feed::PastZeros;
        give(source, ZeroBytes, count);
        return TRUE;
    }
    case Feed::PastZeros:
        decoder.feed = Feed::Bytes;
        decoder.pastZeros = true;
        give(source, PastTheZeros, sizeof PastTheZeros);
        return TRUE;
    case Feed::Bytes:
        break;
    }
    const std::uint8_t* from = decoder.next;
    if (from == decoder.end) {
        decoder.pastEnd = true;
        give(source, EndMarker, sizeof EndMarker);
        return TRUE;
    }
    if (!decoder.arithmetic) {
        decoder.next = decoder.end;
    } else if (decoder.inScan) {
        const std::uint8_t* marker = nextMarker(from, decoder.end);
        if (marker > from) {
            // The data up to the marker, then the zeros it may have left out.
            decoder.next = marker;
            decoder.feed = Feed::Zeros;
            decoder.zerosLeft = leftOutAtMost(decoder.info);
        } else {
            const std::uint8_t* code = marker + 1;
            while (*code == 0xFF)
                ++code;
            if (isRestart(*code)) {
                decoder.next = code + 1;
            } else {
                decoder.next = afterSegments(marker, decoder.end, &decoder.inScan);
            }
        }
    } else {
        decoder.next = afterSegments(from, decoder.end, &decoder.inScan);
    }
    give(source, from, static_cast<std::size_t>(decoder.next - from));
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& source = *info->src;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

// ---- Decoding ----------------------------------------------------------------------------------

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
    decoder.next = bytes.data();
    decoder.end = bytes.data() + bytes.size();
    decoder.source.init_source = initSource;
    decoder.source.fill_input_buffer = fillInput;
    decoder.source.skip_input_data = skipInput;
    decoder.source.resync_to_restart = jpeg_resync_to_restart;
    decoder.source.term_source = termSource;
    decoder.info.src = &decoder.source;
    decoder.progress.progress_monitor = watchProgress;
    decoder.info.progress = &decoder.progress;
    jpeg_read_header(&decoder.info, TRUE);
    // Headers cut short: what libjpeg read last was the end marker in their place.
    if (decoder.pastEnd)
        stop(decoder, Failure::Damaged);
    if (decoder.info.arith_code) {
        // From the first scan's data on, the zeros come before each marker that ends it.
        decoder.arithmetic = true;
        decoder.inScan = true;
        decoder.next = decoder.source.next_input_byte;
        give(decoder.source, decoder.next, 0);
    }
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
        if (read == 0 || decoder.pastZeros)
            stop(decoder, Failure::Damaged);
        for (JDIMENSION i = 0; i < read; ++i)
            finishRow(reinterpret_cast<Color*>(rows[i]), width, cmyk, adobe);
    }
    // Reads on to the end-of-image marker, so that data cut short after the last row is seen.
    jpeg_finish_decompress(&info);
    if (decoder.pastZeros)
        stop(decoder, Failure::Damaged);
    return true;
}

// What the markers after the first scan's header show: whether an end-of-image marker ends
// the image data, how many scans the image has, and whether its scans, as their headers
// declare them, give every coefficient of every component its last bit. Within
// entropy-coded data a 0xFF byte is always followed by 0 or a restart marker, so markers
// cannot be mistaken for data there; the segments between scans (tables, further scan headers)
// are passed by their lengths, as libjpeg passes them. Bytes after the end marker (other
// programs' trailers) are allowed.
struct Markers {
    bool ended = false;
    int scans = 1;
    bool complete = false;
};

// The coefficients that the scans read so far finish, a bit each, by component.
class Coverage {
public:
    explicit Coverage(const jpeg_decompress_struct& info) : m_info(info)
    {
        for (int i = 0; i < info.comps_in_scan; ++i)
            add(info.cur_comp_info[i]->component_index, info.Ss, info.Se, info.Al);
    }

    // A scan header's segment: its component count, their selectors and tables, then its
    // spectral selection and successive approximation.
    void addScan(const std::uint8_t* segment, std::size_t length) noexcept
    {
        if (length < 1)
            return;
        const std::size_t count = segment[0];
        if (length < 1 + 2 * count + 3)
            return;
        const std::uint8_t* parameters = segment + 1 + 2 * count;
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < m_info.num_components; ++c)
                if (m_info.comp_info[c].component_id == segment[1 + 2 * i])
                    add(c, parameters[0], parameters[1], parameters[2] & 0x0F);
    }

    bool complete() const noexcept
    {
        for (int c = 0; c < m_info.num_components; ++c)
            if (m_finished[static_cast<std::size_t>(c)] != ~std::uint64_t{0})
                return false;
        return true;
    }

private:
    void add(int component, int first, int last, int low) noexcept
    {
        if (component < 0 || component >= MAX_COMPONENTS)
            return;
        // A sequential scan codes every coefficient of its components whole.
        if (!m_info.progressive_mode) {
            first = 0, last = DCTSIZE2 - 1, low = 0;
        }
        if (low != 0 || first < 0 || last >= DCTSIZE2 || first > last)
            return;
        for (int k = first; k <= last; ++k)
            m_finished[static_cast<std::size_t>(component)] |= std::uint64_t{1} << k;
    }

    const jpeg_decompress_struct& m_info;
    std::array<std::uint64_t, MAX_COMPONENTS> m_finished{};
};

Markers walkMarkers(const jpeg_decompress_struct& info, const std::uint8_t* p, const std::uint8_t* end) noexcept
{
    Markers markers;
    Coverage coverage(info);
    while (end - p >= 2) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p - 1)));
        if (!p)
            break;
        const std::uint8_t code = p[1];
        if (code == 0xFF) { // fill before a marker
            ++p;
            continue;
        }
        if (code == 0x00 || isRestart(code) || code == Temporary) { // data, restarts
            p += 2;
            continue;
        }
        if (code == EndOfImage) {
            markers.ended = true;
            break;
        }
        if (end - p < 4)
            break;
        const std::size_t length = std::size_t{p[2]} << 8 | p[3];
        if (length < 2 || static_cast<std::size_t>(end - p - 2) < length)
            break;
        if (code == StartOfScan) {
            ++markers.scans;
            coverage.addScan(p + 4, length - 2);
        }
        p += 2 + length;
    }
    markers.complete = coverage.complete();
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

// The bytes of the coefficients that libjpeg keeps of an image of several scans (progressive,
// or one scan a component): all of them, two bytes each, of every component's blocks rounded up
// to whole MCUs. An image of one scan keeps none.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& info) noexcept
{
    if (!info.progressive_mode && info.comps_in_scan >= info.num_components)
        return 0;
    const auto roundUp = [](std::uint64_t n, int unit) {
        const auto u = static_cast<std::uint64_t>(std::max(unit, 1));
        return (n + u - 1) / u * u;
    };
    std::uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// Checks what the header tells before anything is allocated for the pixels, and sets up the
// output; Failure::None when decoding may go on.
Failure prepare(jpeg_decompress_struct& info, std::span<const std::uint8_t> bytes, const std::uint8_t* data,
                std::int32_t maxSide) noexcept
{
    const auto side = static_cast<JDIMENSION>(std::clamp(maxSide, 0, Png::MaxDecodeSide));
    if (info.image_width == 0 || info.image_height == 0)
        return Failure::Damaged;
    if (info.image_width > side || info.image_height > side)
        return Failure::TooLarge;
    const std::uint8_t* end = bytes.data() + bytes.size();
    const Markers markers = walkMarkers(info, data, end);
    // Without its end marker an image is whole only when its data reaches the last bit of every
    // coefficient, which its decoding then shows; a file cut between two scans is not.
    if (!markers.ended && !markers.complete)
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
    // What an image of this header needs; beyond it libjpeg would need a backing store, which it
    // has not, and stops.
    info.mem->max_memory_to_use = static_cast<long>(coefficientBytes(info) + WorkingMemorySlack);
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
            why = prepare(decoder->info, bytes, decoder->info.src->next_input_byte, maxSide);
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
