#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// The kinds of picture and icon file known by their first bytes, so that a file is read as the
// kind it is whatever its name says, and a file the program cannot read is named by its kind
// rather than called no picture.
namespace PictureKinds {

struct Kind {
    std::string_view name;   // as a sentence names it: "an ICNS icon file"
    std::string_view format; // the image format's short name, as Qt's readers know it: "icns"
};

// The kind that the start of a file (its first few kilobytes, where it has them) shows;
// null when it is none of the kinds known here. A GIF is "GIF87a" or "GIF89a", nothing else.
const Kind* kindOf(std::span<const std::uint8_t> start) noexcept;

} // namespace PictureKinds
