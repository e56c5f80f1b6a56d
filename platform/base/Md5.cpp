/*
 * Computes MD5 by running 64-byte blocks through processBlock, which updates a four-word state in
 * place. digest feeds it the whole blocks straight from the input, then one or two padded blocks
 * built in a local buffer, and writes the state out as bytes. hex only formats that result.
 */
#include "platform/base/Md5.h"

#include <bit>
#include <cmath>

namespace Md5 {
namespace {

// The shift of each step, four to a round.
constexpr std::uint32_t Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The additive constant of each of the 64 steps: the integer part of 2^32 * |sin(i + 1)|.
struct Sines {
    std::uint32_t value[64];
    Sines()
    {
        // The angle is in radians and the cast drops the fraction.
        for (int i = 0; i < 64; ++i)
            value[i] = static_cast<std::uint32_t>(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0);
    }
};

std::uint32_t littleEndianWord(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// One 64-byte block into the state a, b, c, d.
void processBlock(std::uint32_t state[4], const std::uint8_t* block)
{
    // Built once, on the first block, and shared by later calls.
    static const Sines sines;
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = littleEndianWord(block + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f = 0;
        int word = 0;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Each round reads all 16 words once in its own order; this one starts 1, 6, 11, 0.
            word = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        // Unsigned arithmetic wraps modulo 2^32, as the algorithm requires. The sum is taken
        // before a is overwritten below.
        const std::uint32_t sum = a + f + sines.value[i] + x[word];
        a = d;
        d = c;
        // c must receive the old b before b changes.
        c = b;
        b = b + std::rotl(sum, static_cast<int>(Shifts[round][i % 4]));
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

Digest digest(std::span<const std::uint8_t> bytes)
{
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::size_t whole = bytes.size() - bytes.size() % 64;
    for (std::size_t at = 0; at < whole; at += 64)
        processBlock(state, bytes.data() + at);

    // The rest, a one bit, zeros up to 56 bytes of a block, and the length in bits.
    std::uint8_t tail[128] = {};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t i = 0; i < rest; ++i)
        tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte length must both fit: 55 leftover bytes just fill one block,
    // while 56 need a second.
    const std::size_t tailLength = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // The length goes in lowest byte first, ending exactly at the end of the last block.
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t at = 0; at < tailLength; at += 64)
        processBlock(state, tail + at);

    Digest out{};
    // Each state word gives four bytes, lowest first, whatever the machine's byte order.
    for (int i = 0; i < 16; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return out;
}

std::string hex(std::string_view text)
{
    constexpr char Digits[] = "0123456789abcdef";
    const Digest d = digest({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::string out;
    out.reserve(2 * d.size());
    for (const std::uint8_t byte : d) {
        out += Digits[byte >> 4];
        out += Digits[byte & 0xF];
    }
    return out;
}

} // namespace Md5
