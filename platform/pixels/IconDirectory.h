#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The directory of an ICO or cursor file: a 6-byte header (reserved, type, count) and one
// 16-byte entry an image, little-endian, each placing its image by the image's byte size and
// offset. An image is a PNG, or a bitmap's information header followed by its colour table,
// its colour bitmap and its AND bitmap.
namespace IconDirectory {

struct Entry {
    std::size_t index = 0;               // its place in the directory
    std::uint32_t colourCount = 0;       // the entry's colour count (0: the whole palette of its depth)
    std::span<const std::uint8_t> image; // its bytes, within the file
};

// The entries in directory order, as far as the directory and each entry's image lie whole
// within the file; *whole (when asked) tells whether all of them do.
std::vector<Entry> entries(std::span<const std::uint8_t> file, bool* whole = nullptr);

// What an image declares in its own header.
struct Shape {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0; // bits a pixel
    bool png = false;
};

// The shape of an entry's image; nothing when it is neither a PNG with its image header nor a
// bitmap with a whole information header and a size of at least one pixel.
std::optional<Shape> shapeOf(std::span<const std::uint8_t> image) noexcept;

// The image a reader of the file shows: the largest, and of equal sizes the one with the most
// colour depth (the first in the directory where they tie), among those that lie whole within
// the file; a bitmap whose bytes cannot fill the size its header declares is passed over as well.
// Nothing when the directory itself is cut short or lists no image of a known shape.
std::optional<Entry> bestImage(std::span<const std::uint8_t> file);

} // namespace IconDirectory
