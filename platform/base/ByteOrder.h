#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Appending and reading fixed-size integers in a byte buffer, little- or big-endian.
// Readers take a span and an offset the caller has already checked against the span's size.
namespace ByteOrder {

inline void putLE16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void putLE32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    putLE16(out, v & 0xFFFFu);
    putLE16(out, v >> 16);
}

inline void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Overwrites four bytes at offset with v, big-endian (a length field filled in afterwards).
inline void setBE32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t v)
{
    out[offset] = static_cast<std::uint8_t>(v >> 24);
    out[offset + 1] = static_cast<std::uint8_t>(v >> 16);
    out[offset + 2] = static_cast<std::uint8_t>(v >> 8);
    out[offset + 3] = static_cast<std::uint8_t>(v);
}

// Appends a four-character code such as "icns".
inline void putCode(std::vector<std::uint8_t>& out, const char* code)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(code[i]));
}

inline std::uint32_t getLE16(std::span<const std::uint8_t> in, std::size_t offset)
{
    return static_cast<std::uint32_t>(in[offset]) | static_cast<std::uint32_t>(in[offset + 1]) << 8;
}

inline std::uint32_t getLE32(std::span<const std::uint8_t> in, std::size_t offset)
{
    return getLE16(in, offset) | getLE16(in, offset + 2) << 16;
}

inline std::uint32_t getBE32(std::span<const std::uint8_t> in, std::size_t offset)
{
    return static_cast<std::uint32_t>(in[offset]) << 24 | static_cast<std::uint32_t>(in[offset + 1]) << 16 |
           static_cast<std::uint32_t>(in[offset + 2]) << 8 | static_cast<std::uint32_t>(in[offset + 3]);
}

} // namespace ByteOrder
