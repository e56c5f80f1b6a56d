#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The MD5 digest of RFC 1321. It names files by their content or address (desktop thumbnails
// are named after the MD5 of a file's URI); it is long broken as a cryptographic hash, and
// nothing secret may rely on it.
namespace Md5 {

using Digest = std::array<std::uint8_t, 16>;

// The digest of the bytes.
Digest digest(std::span<const std::uint8_t> bytes);

// The digest of the text's bytes as 32 lower-case hexadecimal digits:
// "d41d8cd98f00b204e9800998ecf8427e" for the empty text.
std::string hex(std::string_view text);

} // namespace Md5
