#pragma once
// PNG files put together chunk by chunk, for tests that need layouts an encoder never writes.
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace PngChunks {

using Bytes = std::vector<std::uint8_t>;

inline void putBE32(Bytes& out, std::uint32_t value)
{
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void putType(Bytes& out, std::string_view type)
{
    for (char c : type)
        out.push_back(static_cast<std::uint8_t>(c));
}

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes signature()
{
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

// A whole chunk: length, type, data and CRC.
inline Bytes chunk(std::string_view type, const Bytes& data)
{
    Bytes out;
    putBE32(out, static_cast<std::uint32_t>(data.size()));
    putType(out, type);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, static_cast<uInt>(out.size() - 4));
    putBE32(out, static_cast<std::uint32_t>(crc));
    return out;
}

// An IHDR chunk; colorType as in PNG (0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA).
inline Bytes header(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, bool interlaced = false)
{
    Bytes data;
    putBE32(data, width);
    putBE32(data, height);
    data.insert(data.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colorType), 0, 0,
                             static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    return chunk("IHDR", data);
}

// The header of a chunk that declares `length` bytes, followed by only four.
inline Bytes declaring(std::string_view type, std::uint32_t length)
{
    Bytes out;
    putBE32(out, length);
    putType(out, type);
    out.insert(out.end(), {'a', 'b', 'c', 0});
    return out;
}

struct Chunk {
    std::string type;
    Bytes data;
};

// The chunks of a well-formed PNG, in order.
inline std::vector<Chunk> split(const Bytes& png)
{
    std::vector<Chunk> out;
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const std::uint32_t length = std::uint32_t{png[pos]} << 24 | std::uint32_t{png[pos + 1]} << 16 |
                                     std::uint32_t{png[pos + 2]} << 8 | png[pos + 3];
        out.push_back({std::string(png.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                   png.begin() + static_cast<std::ptrdiff_t>(pos + 8)),
                       Bytes(png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                             png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + length))});
        pos += 12 + length;
    }
    return out;
}

// Deflate's bit order: values from their lowest bit, Huffman codes from their highest.
class BitWriter {
public:
    void value(std::uint32_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((v >> i) & 1u);
    }
    void code(std::uint32_t c, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            bit((c >> i) & 1u);
    }
    void zeros(std::uint64_t count)
    {
        for (; count > 0 && m_used != 0; --count)
            bit(0);
        m_bytes.insert(m_bytes.end(), static_cast<std::size_t>(count / 8), 0);
        for (count %= 8; count > 0; --count)
            bit(0);
    }
    Bytes finish() { return std::move(m_bytes); }

private:
    void bit(std::uint32_t b)
    {
        if (m_used == 0)
            m_bytes.push_back(0);
        m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (b << m_used));
        m_used = (m_used + 1) % 8;
    }
    Bytes m_bytes;
    int m_used = 0;
};

// A zlib stream that inflates to at least `bytes` zero bytes: one literal, then matches of
// 258 bytes coded in two bits each, about 1 byte of stream for every 1032 it gives.
inline Bytes zlibZeros(std::uint64_t bytes)
{
    const std::uint64_t matches = bytes > 1 ? (bytes - 1 + 257) / 258 : 0;
    BitWriter w;
    w.value(0x78, 8); // zlib: deflate with a 32 KiB window
    w.value(0x01, 8);
    w.value(1, 1);  // the last block
    w.value(2, 2);  // with codes of its own
    w.value(29, 5); // 286 literal and length codes
    w.value(0, 5);  // 1 distance code
    w.value(14, 4); // 18 code length codes, in deflate's order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
    for (int length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2})
        w.value(static_cast<std::uint32_t>(length), 3);
    // Code length codes: 18 (a run of zeros) "0", 1 "10", 2 "11". The lengths: literal 0 gets
    // 2 bits, 1-255 none, end of block 2, 257-284 none, length 258 (285) 1, distance 1 one.
    w.code(3, 2);
    w.code(0, 1);
    w.value(138 - 11, 7);
    w.code(0, 1);
    w.value(117 - 11, 7);
    w.code(3, 2);
    w.code(0, 1);
    w.value(28 - 11, 7);
    w.code(2, 2);
    w.code(2, 2);
    // Literal 0 "10", then each match "0" (length 258) "0" (distance 1), then the end "11".
    w.code(2, 2);
    w.zeros(2 * matches);
    w.code(3, 2);
    Bytes out = w.finish();
    const std::uint64_t total = 1 + 258 * matches;
    putBE32(out, static_cast<std::uint32_t>((total % 65521) << 16 | 1)); // Adler-32 of zeros
    return out;
}

} // namespace PngChunks
