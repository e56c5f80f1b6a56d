/*
 * Shuffles a 256-byte table with the key, then steps through it to make one key stream byte per
 * data byte. The table is local, so every call restarts the stream from its beginning.
 */
#include "platform/base/RC4.h"

#include <array>
#include <numeric>
#include <stdexcept>
#include <utility>

std::vector<std::uint8_t> rc4Crypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data)
{
    if (key.empty())
        throw std::invalid_argument("RC4 needs a key of at least one byte");

    std::array<std::uint8_t, 256> state;
    std::iota(state.begin(), state.end(), std::uint8_t{0});
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        // The cast wraps j modulo 256, keeping it a valid index; a short key repeats.
        j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }

    std::vector<std::uint8_t> out(data.size());
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (std::size_t n = 0; n < data.size(); ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + state[a]);
        std::swap(state[a], state[b]);
        out[n] = data[n] ^ state[static_cast<std::uint8_t>(state[a] + state[b])];
    }
    return out;
}
