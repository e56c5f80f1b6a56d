#include "platform/pixels/PictureCheck.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace PictureCheck {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The start of a file (all of it, or as much as was read) and the file's whole size.
struct Input {
    Bytes start;
    std::uint64_t size;
    bool whole() const { return start.size() >= size; }
};

// A verdict, or nothing when it depends on data beyond the start of the file.
using Partial = std::optional<Verdict>;

Verdict verdict(bool whole)
{
    return whole ? Verdict::Whole : Verdict::Damaged;
}

// ---- GIF ---------------------------------------------------------------------------------------

// The codes of a frame's LZW data, read across the sub-blocks that carry it (a length byte,
// then that many bytes, to a block of length 0), least significant bit first.
class SubBlockBits {
public:
    SubBlockBits(Bytes bytes, std::size_t at) : m_bytes(bytes), m_at(at) {}

    // False when the data ends (its last sub-block, or the file).
    bool next(std::uint32_t size, std::uint32_t* code)
    {
        while (m_count < size) {
            if (m_left == 0) {
                if (m_at >= m_bytes.size() || m_bytes[m_at] == 0)
                    return false;
                m_left = m_bytes[m_at++];
            }
            if (m_at >= m_bytes.size())
                return false;
            m_bits |= std::uint32_t{m_bytes[m_at++]} << m_count;
            m_count += 8;
            --m_left;
        }
        *code = m_bits & ((1u << size) - 1);
        m_bits >>= size;
        m_count -= size;
        return true;
    }

private:
    Bytes m_bytes;
    std::size_t m_at;
    std::size_t m_left = 0;
    std::uint32_t m_bits = 0;
    std::uint32_t m_count = 0;
};

// Whether a frame's LZW data gives `pixels` pixels before it ends: its codes are followed
// through the string table as a decoder builds it, keeping only each string's length.
bool lzwFills(Bytes bytes, std::size_t at, std::uint32_t minimumCodeSize, std::uint64_t pixels)
{
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return false;
    constexpr std::uint32_t TableSize = 4096;
    const std::uint32_t clear = 1u << minimumCodeSize, end = clear + 1;
    std::array<std::uint32_t, TableSize> length{};
    std::fill(length.begin(), length.begin() + clear, 1u);
    std::uint32_t codeSize = minimumCodeSize + 1, next = clear + 2;
    bool afterClear = true;
    std::uint32_t previous = 0;
    std::uint64_t count = 0;
    SubBlockBits bits(bytes, at);
    while (count < pixels) {
        std::uint32_t code = 0;
        if (!bits.next(codeSize, &code) || code == end)
            return false;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = clear + 2;
            afterClear = true;
            continue;
        }
        std::uint32_t stringLength = 0;
        if (afterClear) {
            if (code >= clear)
                return false;
            stringLength = 1;
        } else if (code < next) {
            stringLength = length[code];
        } else if (code == next && next < TableSize) {
            stringLength = length[previous] + 1;
        } else {
            return false;
        }
        if (!afterClear && next < TableSize) {
            length[next++] = length[previous] + 1;
            if (next == (1u << codeSize) && codeSize < 12)
                ++codeSize;
        }
        afterClear = false;
        previous = code;
        count += stringLength;
    }
    return true;
}

// A GIF file: signature, logical screen, global colour table, then extensions (each a label
// and sub-blocks) and frames. The first frame is the picture: a descriptor with its size, its
// own colour table, the LZW code size and the data in sub-blocks.
Verdict checkGif(Bytes b, std::uint32_t maxSide)
{
    if (b.size() < 13)
        return Verdict::Damaged;
    if (ByteOrder::getLE16(b, 6) > maxSide || ByteOrder::getLE16(b, 8) > maxSide)
        return Verdict::TooLarge;
    const auto colourTable = [](std::uint8_t flags) -> std::size_t {
        return (flags & 0x80) ? std::size_t{3} << ((flags & 7) + 1) : 0;
    };
    std::size_t p = 13 + colourTable(b[10]);
    while (p < b.size()) {
        const std::uint8_t block = b[p++];
        if (block == 0x21) { // an extension: its label, then sub-blocks
            ++p;
            while (p < b.size() && b[p] != 0)
                p += 1 + std::size_t{b[p]};
            ++p;
            continue;
        }
        if (block != 0x2C) // the trailer, or no block at all, before any frame
            return Verdict::Damaged;
        if (b.size() - p < 9)
            return Verdict::Damaged;
        const std::uint32_t width = ByteOrder::getLE16(b, p + 4), height = ByteOrder::getLE16(b, p + 6);
        if (width > maxSide || height > maxSide)
            return Verdict::TooLarge;
        if (width == 0 || height == 0) // a frame of no pixels: the reader would make the screen up
            return Verdict::Damaged;
        p += 9 + colourTable(b[p + 8]);
        if (p >= b.size())
            return Verdict::Damaged;
        return verdict(lzwFills(b, p + 1, b[p], std::uint64_t{width} * height));
    }
    return Verdict::Damaged;
}

// ---- Text formats ------------------------------------------------------------------------------

// Numbers in text, with white space and (for the portable maps) comments between them.
class Text {
public:
    Text(Bytes bytes, std::size_t at) : m_bytes(bytes), m_at(at) {}

    std::size_t at() const { return m_at; }
    std::size_t left() const { return m_bytes.size() - std::min(m_at, m_bytes.size()); }

    // A decimal number, white space and comments before it skipped; saturates far above any
    // size that matters.
    bool number(std::uint64_t* value, bool comments)
    {
        skipSpace(comments);
        if (m_at >= m_bytes.size() || !isDigit(m_bytes[m_at]))
            return false;
        std::uint64_t v = 0;
        while (m_at < m_bytes.size() && isDigit(m_bytes[m_at]))
            v = std::min<std::uint64_t>(v * 10 + (m_bytes[m_at++] - '0'), 0xFFFFFFFFu);
        *value = v;
        return true;
    }

private:
    static bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
    static bool isSpace(std::uint8_t c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }

    void skipSpace(bool comments)
    {
        while (m_at < m_bytes.size()) {
            if (isSpace(m_bytes[m_at])) {
                ++m_at;
            } else if (comments && m_bytes[m_at] == '#') {
                while (m_at < m_bytes.size() && m_bytes[m_at] != '\n' && m_bytes[m_at] != '\r')
                    ++m_at;
            } else {
                break;
            }
        }
    }

    Bytes m_bytes;
    std::size_t m_at;
};

// A portable bitmap (P1 text, P4 binary), grey map (P2, P5) or pixel map (P3, P6): the form,
// the width, the height and, but for bitmaps, the largest sample value, then the samples: in
// binary forms after one white space byte, 1 or 2 bytes each (bitmaps 8 pixels a byte, rows
// padded to a byte); in text forms as decimal numbers, bitmaps' digits perhaps unseparated.
Partial checkNetpbm(Input in, std::uint32_t maxSide)
{
    const Bytes b = in.start;
    // A header not within the start of a file is no header read so far.
    const Partial damaged = in.whole() ? Partial(Verdict::Damaged) : std::nullopt;
    if (b.size() < 2)
        return damaged;
    const int form = b[1] - '0';
    const bool bitmap = form == 1 || form == 4;
    Text text(b, 2);
    std::uint64_t width = 0, height = 0, largest = 1;
    if (!text.number(&width, true) || !text.number(&height, true) || (!bitmap && !text.number(&largest, true)) ||
        (!in.whole() && text.left() == 0))
        return damaged;
    if (width > maxSide || height > maxSide)
        return Verdict::TooLarge;
    if (width == 0 || height == 0 || largest == 0 || largest > 65535)
        return Verdict::Damaged;
    const std::uint64_t samples = width * height * (form == 3 || form == 6 ? 3 : 1);
    const std::uint64_t left = in.size - text.at();
    if (form >= 4) {
        const std::uint64_t needed = bitmap ? (width + 7) / 8 * height : samples * (largest > 255 ? 2 : 1);
        return verdict(left >= 1 && left - 1 >= needed);
    }
    return verdict(left >= (bitmap ? samples : 2 * samples - 1));
}

std::string_view asText(Bytes b)
{
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// An X pixmap is C source: its first string holds the width, the height, the number of colours
// and the characters a pixel; a string for each colour and for each row of pixels follows.
Partial checkXpm(Input in, std::uint32_t maxSide)
{
    const Bytes b = in.start;
    const Partial damaged = in.whole() ? Partial(Verdict::Damaged) : std::nullopt;
    const std::string_view text = asText(b);
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos)
        return damaged;
    Text values(b, open + 1);
    std::uint64_t width = 0, height = 0, colours = 0, perPixel = 0;
    if (!values.number(&width, false) || !values.number(&height, false) || !values.number(&colours, false) ||
        !values.number(&perPixel, false))
        return damaged;
    if (width > maxSide || height > maxSide)
        return Verdict::TooLarge;
    if (width == 0 || height == 0 || colours == 0 || perPixel == 0)
        return Verdict::Damaged;
    if (perPixel > 16)
        return Verdict::Unknown;
    const std::size_t close = text.find('"', values.at());
    if (close == std::string_view::npos)
        return damaged;
    // Each string at least its characters between its quotes.
    const std::uint64_t needed = colours * (perPixel + 2) + height * (width * perPixel + 2);
    return verdict(in.size - close - 1 >= needed);
}

// The number that a "#define" line before the data gives the name ending in `suffix`, as in
// "#define logo_width 16". The lines are read once, from the start to the first "{".
bool definedNumber(std::string_view text, std::string_view suffix, std::uint64_t* value, std::size_t* after)
{
    const std::size_t data = std::min(text.find('{'), text.size());
    for (std::size_t line = 0; line < data;) {
        const std::size_t end = std::min(text.find('\n', line), data);
        std::string_view words = text.substr(line, end - line);
        const std::size_t first = words.find_first_not_of(" \t");
        if (first != std::string_view::npos && words.substr(first).starts_with("#define")) {
            words = words.substr(first + 7);
            const std::size_t name = words.find_first_not_of(" \t");
            const std::size_t nameEnd = words.find_first_of(" \t", name);
            if (name != std::string_view::npos && nameEnd != std::string_view::npos &&
                words.substr(name, nameEnd - name).ends_with(suffix)) {
                const auto at = static_cast<std::size_t>(words.data() - text.data()) + nameEnd;
                Text number(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), end), at);
                if (number.number(value, false)) {
                    *after = number.at();
                    return true;
                }
            }
        }
        line = end + 1;
    }
    return false;
}

// An X bitmap is C source: the width and height as "#define" lines, then an array of bytes
// written in hexadecimal, rows of 8 pixels a byte padded to a byte.
Verdict checkXbm(Bytes b, std::uint32_t maxSide)
{
    const std::string_view text = asText(b);
    std::uint64_t width = 0, height = 0;
    std::size_t afterWidth = 0, afterHeight = 0;
    if (!definedNumber(text, "_width", &width, &afterWidth) || !definedNumber(text, "_height", &height, &afterHeight))
        return Verdict::Damaged;
    if (width > maxSide || height > maxSide)
        return Verdict::TooLarge;
    if (width == 0 || height == 0)
        return Verdict::Damaged;
    const std::size_t data = text.find('{', std::max(afterWidth, afterHeight));
    if (data == std::string_view::npos)
        return Verdict::Damaged;
    // X10's 16-bit words, which a reader of bytes would read wrong (the program names such files
    // by their first bytes; this holds where the data starts beyond them).
    if (text.substr(afterHeight, data - std::min(afterHeight, data)).find("short") != std::string_view::npos)
        return Verdict::Damaged;
    const std::uint64_t needed = (width + 7) / 8 * height;
    std::uint64_t found = 0;
    for (std::size_t at = data; found < needed; ++at) {
        at = text.find('0', at);
        if (at == std::string_view::npos || at + 1 >= text.size())
            return Verdict::Damaged;
        if (text[at + 1] == 'x' || text[at + 1] == 'X')
            ++found;
    }
    return Verdict::Whole;
}

Partial checkInput(std::string_view format, Input in, std::uint32_t maxSide)
{
    if (format == "pbm" || format == "pgm" || format == "ppm")
        return checkNetpbm(in, maxSide);
    if (format == "xpm")
        return checkXpm(in, maxSide);
    // The codes of a GIF frame and the bytes of an X bitmap are read to the end.
    if ((format == "gif" || format == "xbm") && !in.whole())
        return std::nullopt;
    if (format == "gif")
        return checkGif(in.start, maxSide);
    if (format == "xbm")
        return checkXbm(in.start, maxSide);
    return Verdict::Unknown;
}

} // namespace

Verdict check(std::string_view format, std::span<const std::uint8_t> bytes, std::uint32_t maxSide)
{
    return checkInput(format, {bytes, bytes.size()}, maxSide).value_or(Verdict::Unknown);
}

std::optional<Verdict> checkStart(std::string_view format, std::span<const std::uint8_t> start, std::uint64_t size,
                                  std::uint32_t maxSide)
{
    return checkInput(format, {start, std::max<std::uint64_t>(size, start.size())}, maxSide);
}

std::optional<std::vector<std::uint8_t>> separatedPlainBitmap(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] != '1')
        return std::nullopt;
    Text header(bytes, 2);
    std::uint64_t width = 0, height = 0;
    if (!header.number(&width, true) || !header.number(&height, true))
        return std::nullopt;
    const auto isDigit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
    const Bytes raster = bytes.subspan(std::min(header.at(), bytes.size()));
    bool together = false;
    for (std::size_t i = 0; i + 1 < raster.size() && !together; ++i)
        together = isDigit(raster[i]) && isDigit(raster[i + 1]);
    if (!together)
        return std::nullopt;
    std::vector<std::uint8_t> out(bytes.begin(),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - raster.size()));
    out.reserve(out.size() + 2 * raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
        if (raster[i] == '#') { // a comment, to the end of its line, as it is
            for (; i < raster.size() && raster[i] != '\n' && raster[i] != '\r'; ++i)
                out.push_back(raster[i]);
            if (i == raster.size())
                break;
        }
        out.push_back(raster[i]);
        if (isDigit(raster[i]))
            out.push_back(' ');
    }
    return out;
}

} // namespace PictureCheck
