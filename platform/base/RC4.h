#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The RC4 stream cipher over bytes. The same call enciphers and deciphers: the data is
// combined with the key stream that the key produces. An empty key has no key schedule and
// is refused with std::invalid_argument. RC4 is long broken; nothing secret may rely on it.
std::vector<std::uint8_t> rc4Crypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
