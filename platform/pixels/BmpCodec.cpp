#include "platform/pixels/BmpCodec.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace Bmp {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t FileHeaderBytes = 14;
constexpr std::uint32_t CoreHeaderBytes = 12;
constexpr std::uint32_t InfoHeaderBytes = 40;
// From this size on a header holds the red, green and blue masks, and from the next the alpha mask.
constexpr std::uint32_t ColourMasksHeaderBytes = 52;
constexpr std::uint32_t AlphaMaskHeaderBytes = 56;
// The second OS/2 header, whose compressions from 3 on are its own (Huffman, 24-bit run lengths).
constexpr std::uint32_t Os2HeaderBytes = 64;
constexpr std::uint32_t V4HeaderBytes = 108;
constexpr std::uint32_t V5HeaderBytes = 124;
// A BMP file's headers and colour table lie within its first bytes: the file header, the longest
// information header, the masks after the shortest and a colour table of 256 entries.
constexpr std::uint64_t HeadBytes = FileHeaderBytes + V5HeaderBytes + 12 + 256 * 4;

enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// Rows read from a file at a time: about a megabyte of them.
constexpr std::uint64_t BandBytes = 1u << 20;

constexpr Color Opaque = 0xFF000000u;

// a * b + c, or nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> multiplyAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c) noexcept
{
    std::uint64_t product = 0, sum = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
        return std::nullopt;
    return sum;
}

// The bytes of rows of `bits` a pixel, each padded to a whole number of 32-bit words, the last
// perhaps without its padding; nothing when they could not be counted in 64 bits.
std::optional<std::uint64_t> rowsBytes(std::uint64_t width, std::uint64_t rows, std::uint32_t bits) noexcept
{
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    return multiplyAdd(stride, rows - 1, (width * bits + 7) / 8);
}

// One channel of 16- and 32-bit pixels: where its mask lies, and its values widened to 0..255.
class Channel {
public:
    Channel() = default;
    explicit Channel(std::uint32_t mask) : m_mask(mask)
    {
        if (mask == 0)
            return;
        m_shift = static_cast<std::uint32_t>(std::countr_zero(mask));
        m_bits = static_cast<std::uint32_t>(std::bit_width(mask >> m_shift));
        if (m_bits <= 16) {
            m_table.resize(std::size_t{1} << m_bits);
            for (std::uint32_t v = 0; v < m_table.size(); ++v)
                m_table[v] = widened(v, m_bits);
        }
    }

    bool present() const noexcept { return m_mask != 0; }

    // The channel of a pixel, 0..255.
    std::uint32_t of(std::uint32_t pixel) const noexcept
    {
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        return m_bits <= 16 ? m_table[v] : v >> (m_bits - 8);
    }

    // A value of `bits` bits widened to eight by repeating its bits from the top down, so that
    // its largest value is 255 and the steps between values stay even.
    static std::uint8_t widened(std::uint32_t v, std::uint32_t bits) noexcept
    {
        if (bits >= 8)
            return static_cast<std::uint8_t>(v >> (bits - 8));
        std::uint32_t out = 0;
        for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits); shift -= static_cast<int>(bits))
            out |= shift >= 0 ? v << shift : v >> -shift;
        return static_cast<std::uint8_t>(out);
    }

private:
    std::uint32_t m_mask = 0;
    std::uint32_t m_shift = 0;
    std::uint32_t m_bits = 0;
    std::vector<std::uint8_t> m_table{0};
};

// What the headers declare, and where the parts of the bitmap lie.
struct Layout {
    std::uint64_t width = 0;
    std::uint64_t rows = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    std::uint32_t compression = Rgb;
    // 16 and 32 bits a pixel; alpha only where the pixels carry opacity.
    Channel red, green, blue, alpha;
    bool standard32 = false; // 32 bits of blue, green, red and a fourth byte, in that order
    // 1 to 8 bits a pixel and run lengths: the colour table, black beyond its end.
    std::array<Color, 256> palette{};
    std::uint64_t pixels = 0; // where the rows begin
    std::uint64_t stride = 0;
    bool icon = false;
    std::uint64_t andBitmap = 0; // an icon's AND bitmap, where it has one
    bool hasAnd = false;
};

using LayoutResult = Result<Layout, Failure>;

// The information header at `at` within b, and the masks and colour table after it. *tableEnd
// gives the end of the colour table and *headersEnd that of the header and any masks after it.
LayoutResult readInfo(Bytes b, std::uint64_t at, bool icon, std::uint64_t maxSide, std::uint64_t* headersEnd,
                      std::uint64_t* tableEnd)
{
    if (b.size() < at + 4)
        return Failed{Failure::Damaged};
    const std::uint32_t header = ByteOrder::getLE32(b, static_cast<std::size_t>(at));
    const auto h = static_cast<std::size_t>(at);
    Layout layout;
    layout.icon = icon;
    std::int64_t width = 0, height = 0;
    std::uint32_t used = 0;
    if (header == CoreHeaderBytes) {
        if (b.size() < at + CoreHeaderBytes)
            return Failed{Failure::Damaged};
        width = ByteOrder::getLE16(b, h + 4);
        height = ByteOrder::getLE16(b, h + 6);
        layout.bits = ByteOrder::getLE16(b, h + 10);
    } else if (header >= InfoHeaderBytes) {
        // A BMP file's header is one of the sizes its versions have; an icon's may be longer.
        if (!icon && header != InfoHeaderBytes && header != ColourMasksHeaderBytes && header != AlphaMaskHeaderBytes &&
            header != Os2HeaderBytes && header != V4HeaderBytes && header != V5HeaderBytes)
            return Failed{Failure::Unsupported};
        if (b.size() - at < header)
            return Failed{Failure::Damaged};
        width = static_cast<std::int32_t>(ByteOrder::getLE32(b, h + 4));
        height = static_cast<std::int32_t>(ByteOrder::getLE32(b, h + 8));
        layout.bits = ByteOrder::getLE16(b, h + 14);
        layout.compression = ByteOrder::getLE32(b, h + 16);
        used = ByteOrder::getLE32(b, h + 32);
    } else {
        return Failed{Failure::Unsupported};
    }
    if (icon) {
        // The colour and AND bitmaps counted together, bottom-up.
        if (height <= 1)
            return Failed{Failure::Damaged};
        layout.rows = static_cast<std::uint64_t>(height / 2);
    } else {
        layout.rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
        layout.topDown = height < 0;
    }
    if (width > static_cast<std::int64_t>(maxSide) || layout.rows > maxSide)
        return Failed{Failure::TooLarge};
    if (width <= 0 || layout.rows == 0)
        return Failed{Failure::Damaged};
    layout.width = static_cast<std::uint64_t>(width);

    const std::uint32_t bits = layout.bits;
    switch (layout.compression) {
    case Rgb:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return Failed{Failure::Unsupported};
        break;
    case Rle8:
    case Rle4:
        if (icon || header == Os2HeaderBytes)
            return Failed{Failure::Unsupported};
        if (bits != (layout.compression == Rle8 ? 8u : 4u))
            return Failed{Failure::Damaged};
        break;
    case BitFields:
        if (header == Os2HeaderBytes || (bits != 16 && bits != 32))
            return Failed{Failure::Unsupported};
        break;
    default:
        return Failed{Failure::Unsupported};
    }

    *headersEnd = at + header;
    std::uint32_t masks[4] = {};
    if (layout.compression == BitFields) {
        if (header >= ColourMasksHeaderBytes) {
            for (int i = 0; i < 3; ++i)
                masks[i] = ByteOrder::getLE32(b, h + 40 + 4 * static_cast<std::size_t>(i));
            if (header >= AlphaMaskHeaderBytes)
                masks[3] = ByteOrder::getLE32(b, h + 52);
        } else {
            // The three masks follow a header of 40 bytes.
            if (b.size() < *headersEnd + 12)
                return Failed{Failure::Damaged};
            for (int i = 0; i < 3; ++i)
                masks[i] = ByteOrder::getLE32(b,
                                              static_cast<std::size_t>(*headersEnd) + 4 * static_cast<std::size_t>(i));
            *headersEnd += 12;
        }
        if (icon && masks[3] == 0 && bits == 32)
            masks[3] = 0xFF000000u;
    } else if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        // A BMP's fourth byte is no opacity; an icon's is.
        masks[3] = icon ? 0xFF000000u : 0;
    }
    if (bits == 16 || bits == 32) {
        layout.red = Channel(masks[0]);
        layout.green = Channel(masks[1]);
        layout.blue = Channel(masks[2]);
        layout.alpha = Channel(masks[3]);
        layout.standard32 = bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF &&
                            (masks[3] == 0 || masks[3] == 0xFF000000u);
    }

    *tableEnd = *headersEnd;
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        const std::uint32_t count = header == CoreHeaderBytes ? full : (used != 0 ? std::min(used, full) : full);
        const std::uint64_t entry = header == CoreHeaderBytes ? 3 : 4;
        *tableEnd += count * entry;
        if (b.size() < *tableEnd)
            return Failed{Failure::Damaged};
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto p = static_cast<std::size_t>(*headersEnd + i * entry);
            layout.palette[i] = rgb(b[p + 2], b[p + 1], b[p]);
        }
    }
    layout.stride = (layout.width * bits + 31) / 32 * 4;
    return layout;
}

// ---- Run lengths -------------------------------------------------------------------------------

// Paints nothing: the walk that checks the codes before the picture is made.
struct NoPaint {
    void run(std::uint64_t, std::uint64_t, std::uint64_t, std::uint8_t) {}
    void absolute(std::uint64_t, std::uint64_t, std::uint64_t, const std::uint8_t*) {}
};

// Paints the codes into the picture, pixels beyond the end of a row dropped.
struct Paint {
    Picture& picture;
    const Layout& layout;
    bool fourBits;

    Color* row(std::uint64_t y)
    {
        const std::uint64_t r = layout.topDown ? y : layout.rows - 1 - y;
        return picture.row(static_cast<std::int32_t>(r));
    }
    std::uint64_t end(std::uint64_t x, std::uint64_t count) const { return std::min(x + count, layout.width); }

    // count pixels of the code's index, or of its two indexes in turn at 4 bits a pixel.
    void run(std::uint64_t x, std::uint64_t y, std::uint64_t count, std::uint8_t code)
    {
        Color* out = row(y);
        for (std::uint64_t i = x; i < end(x, count); ++i) {
            const std::uint8_t index = fourBits ? static_cast<std::uint8_t>((i - x) % 2 == 0 ? code >> 4 : code & 15)
                                                : code;
            out[i] = layout.palette[index];
        }
    }
    void absolute(std::uint64_t x, std::uint64_t y, std::uint64_t count, const std::uint8_t* indexes)
    {
        Color* out = row(y);
        for (std::uint64_t i = x; i < end(x, count); ++i) {
            const std::uint64_t n = i - x;
            out[i] = layout.palette[fourBits ? (n % 2 == 0 ? indexes[n / 2] >> 4 : indexes[n / 2] & 15) : indexes[n]];
        }
    }
};

// Walks run-length codes from the first row stored on: whole when they reach the end of the
// last row (its last pixel, or an end of line there) and give at least one pixel. An end of the
// bitmap before that, or data that ends first, leaves pixels the file does not give; lines ended
// early and moves leave palette entry 0, as the format allows, but codes of nothing else define
// no picture at all.
template <typename Painter>
Failure walkRunLengths(Bytes data, const Layout& layout, bool fourBits, Painter& paint)
{
    const std::uint64_t width = layout.width, rows = layout.rows;
    std::uint64_t x = 0, y = 0, pixels = 0;
    const auto whole = [&](bool reached) { return reached && pixels > 0 ? Failure::None : Failure::Damaged; };
    const auto atEnd = [&] { return y >= rows || (y + 1 == rows && x >= width); };
    const auto advance = [&](std::uint64_t count) {
        if (x < width)
            pixels += std::min(count, width - x);
        x += count;
    };
    std::size_t p = 0;
    while (y < rows) {
        if (data.size() - p < 2)
            return whole(atEnd());
        const std::uint8_t count = data[p], code = data[p + 1];
        p += 2;
        if (count > 0) {
            paint.run(x, y, count, code);
            advance(count);
            continue;
        }
        switch (code) {
        case 0: // the end of the line
            ++y;
            x = 0;
            break;
        case 1: // the end of the bitmap
            return whole(atEnd());
        case 2: // a move right and on
            if (data.size() - p < 2)
                return Failure::Damaged;
            x += data[p];
            y += data[p + 1];
            p += 2;
            break;
        default: { // indexes as they are, to a 16-bit boundary
            std::size_t bytes = fourBits ? (code + 1u) / 2 : code;
            bytes += bytes & 1;
            if (data.size() - p < bytes)
                return Failure::Damaged;
            paint.absolute(x, y, code, data.data() + p);
            advance(code);
            p += bytes;
        }
        }
    }
    return whole(true);
}

// ---- Rows stored as they are -------------------------------------------------------------------

// One row of pixels as 0xAARRGGBB: `opaque` is the alpha byte of pixels without opacity of
// their own (0 where the picture will have no mask).
void decodeRow(const std::uint8_t* in, Color* out, const Layout& layout, Color opaque) noexcept
{
    const std::uint64_t width = layout.width;
    switch (layout.bits) {
    case 1:
        for (std::uint64_t x = 0; x < width; ++x)
            out[x] = layout.palette[(in[x / 8] >> (7 - x % 8)) & 1] | opaque;
        return;
    case 4:
        for (std::uint64_t x = 0; x < width; ++x)
            out[x] = layout.palette[x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 15] | opaque;
        return;
    case 8:
        for (std::uint64_t x = 0; x < width; ++x)
            out[x] = layout.palette[in[x]] | opaque;
        return;
    case 24:
        for (std::uint64_t x = 0; x < width; ++x)
            out[x] = rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]) | opaque;
        return;
    default:
        break;
    }
    const bool alpha = layout.alpha.present();
    if (layout.standard32) {
        for (std::uint64_t x = 0; x < width; ++x) {
            const Color pixel = rgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
            out[x] = pixel | (alpha ? static_cast<Color>(in[4 * x + 3]) << 24 : opaque);
        }
        return;
    }
    for (std::uint64_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = layout.bits == 16
                                        ? std::uint32_t{in[2 * x]} | std::uint32_t{in[2 * x + 1]} << 8
                                        : std::uint32_t{in[4 * x]} | std::uint32_t{in[4 * x + 1]} << 8 |
                                              std::uint32_t{in[4 * x + 2]} << 16 | std::uint32_t{in[4 * x + 3]} << 24;
        out[x] = layout.red.of(pixel) << 16 | layout.green.of(pixel) << 8 | layout.blue.of(pixel) |
                 (alpha ? layout.alpha.of(pixel) << 24 : opaque);
    }
}

// The bytes of a file from offset: within its start where they lie there, else read into buffer.
// Nothing when the file does not hold them.
std::optional<Bytes> bytesAt(const Source& file, std::uint64_t offset, std::uint64_t count,
                             std::vector<std::uint8_t>& buffer)
{
    if (offset <= file.start.size() && count <= file.start.size() - offset)
        return file.start.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    if (!file.read || offset > file.size || count > file.size - offset)
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(count));
    if (!file.read(offset, buffer))
        return std::nullopt;
    return Bytes(buffer);
}

// The rows stored as they are, a band at a time, into the picture.
Failure decodeRows(const Source& file, const Layout& layout, Picture& picture, Color opaque)
{
    const std::uint64_t bandRows = std::max<std::uint64_t>(1, BandBytes / layout.stride);
    const std::uint64_t lastRowBytes = (layout.width * layout.bits + 7) / 8;
    std::vector<std::uint8_t> buffer;
    for (std::uint64_t first = 0; first < layout.rows; first += bandRows) {
        const std::uint64_t count = std::min(bandRows, layout.rows - first);
        // The last row stored need not carry its padding.
        const std::uint64_t bytes = layout.stride * (count - 1) +
                                    (first + count == layout.rows ? lastRowBytes : layout.stride);
        const std::optional<Bytes> band = bytesAt(file, layout.pixels + layout.stride * first, bytes, buffer);
        if (!band)
            return Failure::Damaged;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t stored = first + i;
            const std::uint64_t y = layout.topDown ? stored : layout.rows - 1 - stored;
            decodeRow(band->data() + layout.stride * i, picture.row(static_cast<std::int32_t>(y)), layout, opaque);
        }
    }
    return Failure::None;
}

// Whether the data after the headers can fill the picture; its run lengths, where it has them,
// in *codes.
Failure checkData(const Source& file, const Layout& layout, std::optional<Bytes>* codes,
                  std::vector<std::uint8_t>& buffer)
{
    if (layout.pixels > file.size)
        return Failure::Damaged;
    const std::uint64_t available = file.size - layout.pixels;
    if (layout.compression == Rle8 || layout.compression == Rle4) {
        *codes = bytesAt(file, layout.pixels, available, buffer);
        if (!*codes)
            return Failure::Damaged;
        NoPaint none;
        return walkRunLengths(**codes, layout, layout.compression == Rle4, none);
    }
    const std::optional<std::uint64_t> needed = rowsBytes(layout.width, layout.rows, layout.bits);
    return needed && available >= *needed ? Failure::None : Failure::Damaged;
}

PicturePtr made(const MakePicture& make, const Layout& layout)
{
    return make(static_cast<std::int32_t>(layout.width), static_cast<std::int32_t>(layout.rows));
}

// The opacity in the pixels' alpha bytes into the mask, made for it, or flattened over white.
Failure separate(Picture& picture, Transparency transparency, const MakePicture& make, const Layout& layout)
{
    PicturePtr mask;
    if (transparency == Transparency::Mask) {
        mask = made(make, layout);
        if (!mask)
            return Failure::OutOfMemory;
    }
    for (std::int32_t y = 0; y < picture.height(); ++y)
        separateOpacity(picture.row(y), mask ? mask->row(y) : nullptr, static_cast<std::size_t>(picture.width()));
    if (mask)
        picture.setMask(std::move(mask));
    return Failure::None;
}

// An icon's opacity: its alpha bytes at 32 bits a pixel unless every one is 0, else its AND
// bitmap, where it has one (a set bit is a transparent pixel); without either it is opaque.
Failure applyIconOpacity(const Source& file, const Layout& layout, Picture& picture, Transparency transparency,
                         const MakePicture& make)
{
    const auto width = static_cast<std::size_t>(layout.width);
    if (layout.bits == 32) {
        bool anyAlpha = false;
        for (std::int32_t y = 0; y < picture.height() && !anyAlpha; ++y) {
            const Color* row = std::as_const(picture).row(y);
            anyAlpha = std::any_of(row, row + width, [](Color c) { return (c >> 24) != 0; });
        }
        if (anyAlpha)
            return separate(picture, transparency, make, layout);
    }
    if (!layout.hasAnd) {
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            Color* row = picture.row(y);
            std::for_each(row, row + width, [](Color& c) { c &= 0xFFFFFFu; });
        }
        return Failure::None;
    }
    const std::uint64_t stride = (layout.width + 31) / 32 * 4;
    for (std::uint64_t stored = 0; stored < layout.rows; ++stored) {
        const std::uint8_t* bits = file.start.data() + layout.andBitmap + stride * stored;
        Color* row = picture.row(static_cast<std::int32_t>(layout.rows - 1 - stored));
        for (std::size_t x = 0; x < width; ++x)
            row[x] = (row[x] & 0xFFFFFFu) | ((bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : Opaque);
    }
    return separate(picture, transparency, make, layout);
}

// Where an icon's colour and AND bitmaps lie in its image, and whether its bytes hold them.
Failure placeIconBitmaps(std::span<const std::uint8_t> image, Layout& layout, std::uint64_t tableEnd)
{
    layout.pixels = tableEnd;
    const std::optional<std::uint64_t> colours = multiplyAdd(layout.stride, layout.rows, tableEnd);
    const std::optional<std::uint64_t> andBytes = rowsBytes(layout.width, layout.rows, 1);
    const std::optional<std::uint64_t> lastColour = rowsBytes(layout.width, layout.rows, layout.bits);
    if (!colours || !andBytes || !lastColour)
        return Failure::Damaged;
    layout.andBitmap = *colours;
    layout.hasAnd = *colours <= image.size() && image.size() - *colours >= *andBytes;
    // Only a 32-bit bitmap may go without its AND bitmap.
    if (!layout.hasAnd && (layout.bits != 32 || image.size() - tableEnd < *lastColour || tableEnd > image.size()))
        return Failure::Damaged;
    return Failure::None;
}

Result<Layout, Failure> iconLayout(std::span<const std::uint8_t> image, std::uint64_t maxSide)
{
    std::uint64_t headersEnd = 0, tableEnd = 0;
    LayoutResult layout = readInfo(image, 0, true, maxSide, &headersEnd, &tableEnd);
    if (!layout)
        return layout;
    if (const Failure failure = placeIconBitmaps(image, *layout, tableEnd); failure != Failure::None)
        return Failed{failure};
    return layout;
}

// Makes the picture of a layout whose data has been checked, through `make`.
Result<PicturePtr, Failure> makePicture(const MakePicture& make, const Layout& layout)
{
    try {
        PicturePtr picture = made(make, layout);
        if (!picture)
            return Failed{Failure::OutOfMemory};
        return picture;
    } catch (const std::bad_alloc&) {
        return Failed{Failure::OutOfMemory};
    }
}

} // namespace

Source sourceOf(std::span<const std::uint8_t> bytes)
{
    return Source{bytes, bytes.size(), {}};
}

Result<PicturePtr, Failure> decode(const Source& file, std::int32_t maxSide, Transparency transparency,
                                   const MakePicture& make)
{
    const auto side = static_cast<std::uint64_t>(std::clamp(maxSide, 0, Png::MaxDecodeSide));
    Bytes start = file.start.first(static_cast<std::size_t>(std::min<std::uint64_t>(file.start.size(), file.size)));
    std::vector<std::uint8_t> head;
    if (start.size() < std::min(file.size, HeadBytes) && file.read) {
        head.resize(static_cast<std::size_t>(std::min(file.size, HeadBytes)));
        if (!file.read(0, head))
            return Failed{Failure::Damaged};
        start = head;
    }
    if (file.size < FileHeaderBytes + 4 || start.size() < FileHeaderBytes + 4 || start[0] != 'B' || start[1] != 'M')
        return Failed{Failure::Damaged};
    std::uint64_t headersEnd = 0, tableEnd = 0;
    LayoutResult layout = readInfo(start, FileHeaderBytes, false, side, &headersEnd, &tableEnd);
    if (!layout)
        return Failed{layout.why()};
    // The rows begin where the file header says, unless it points into the headers.
    const std::uint32_t offset = ByteOrder::getLE32(start, 10);
    layout->pixels = offset >= headersEnd ? offset : tableEnd;

    std::vector<std::uint8_t> buffer;
    std::optional<Bytes> codes;
    const Source whole{start, file.size, file.read};
    if (const Failure failure = checkData(whole, *layout, &codes, buffer); failure != Failure::None)
        return Failed{failure};
    auto picture = makePicture(make, *layout);
    if (!picture)
        return picture;
    Picture& out = **picture;
    const bool alpha = layout->alpha.present();
    try {
        if (codes) {
            // Pixels the codes skip are palette entry 0.
            for (std::int32_t y = 0; y < out.height(); ++y)
                std::fill_n(out.row(y), out.width(), layout->palette[0]);
            Paint paint{out, *layout, layout->compression == Rle4};
            walkRunLengths(*codes, *layout, layout->compression == Rle4, paint);
            return picture;
        }
        if (const Failure failure = decodeRows(whole, *layout, out, alpha ? Opaque : 0); failure != Failure::None)
            return Failed{failure};
        if (alpha)
            if (const Failure failure = separate(out, transparency, make, *layout); failure != Failure::None)
                return Failed{failure};
    } catch (const std::bad_alloc&) {
        return Failed{Failure::OutOfMemory};
    }
    return picture;
}

Result<PicturePtr, Failure> decodeIconImage(std::span<const std::uint8_t> image, std::int32_t maxSide,
                                            Transparency transparency, const MakePicture& make)
{
    const auto side = static_cast<std::uint64_t>(std::clamp(maxSide, 0, Png::MaxDecodeSide));
    const Result<Layout, Failure> layout = iconLayout(image, side);
    if (!layout)
        return Failed{layout.why()};
    auto picture = makePicture(make, *layout);
    if (!picture)
        return picture;
    const Source file = sourceOf(image);
    try {
        if (const Failure failure = decodeRows(file, *layout, **picture, Opaque); failure != Failure::None)
            return Failed{failure};
        if (const Failure failure = applyIconOpacity(file, *layout, **picture, transparency, make);
            failure != Failure::None)
            return Failed{failure};
    } catch (const std::bad_alloc&) {
        return Failed{Failure::OutOfMemory};
    }
    return picture;
}

Failure checkIconImage(std::span<const std::uint8_t> image) noexcept
{
    try {
        const Result<Layout, Failure> layout = iconLayout(image, std::uint64_t{1} << 31);
        return layout ? Failure::None : layout.why();
    } catch (const std::bad_alloc&) {
        return Failure::OutOfMemory;
    }
}

} // namespace Bmp
