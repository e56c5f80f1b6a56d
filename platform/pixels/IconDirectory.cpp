#include "platform/pixels/IconDirectory.h"

#include "platform/base/ByteOrder.h"
#include "platform/pixels/PngCodec.h"

namespace IconDirectory {

std::vector<Entry> entries(std::span<const std::uint8_t> file, bool* whole)
{
    std::vector<Entry> out;
    bool all = file.size() >= 6;
    const std::uint32_t count = all ? ByteOrder::getLE16(file, 4) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + 16 * std::uint64_t{i};
        if (entry + 16 > file.size()) {
            all = false;
            break;
        }
        const auto e = static_cast<std::size_t>(entry);
        const std::uint64_t bytes = ByteOrder::getLE32(file, e + 8);
        const std::uint64_t offset = ByteOrder::getLE32(file, e + 12);
        if (offset > file.size() || bytes > file.size() - offset) {
            all = false;
            break;
        }
        out.push_back(
            {i, file[e + 2], file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(bytes))});
    }
    if (whole)
        *whole = all;
    return out;
}

std::optional<Shape> shapeOf(std::span<const std::uint8_t> image) noexcept
{
    Shape shape;
    if (Png::hasSignature(image)) {
        // Bits a pixel by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
        static constexpr std::uint32_t channels[7] = {1, 0, 3, 1, 2, 0, 4};
        const auto size = Png::declaredSize(image);
        if (!size || image.size() < 26 || image[25] > 6)
            return std::nullopt;
        shape.width = size->width;
        shape.height = size->height;
        shape.depth = image[24] * channels[image[25]];
        shape.png = true;
    } else if (image.size() >= 12 && ByteOrder::getLE32(image, 0) == 12) {
        // The old core header: 16-bit sides.
        shape.width = ByteOrder::getLE16(image, 4);
        shape.height = ByteOrder::getLE16(image, 6) / 2;
        shape.depth = ByteOrder::getLE16(image, 10);
    } else if (image.size() >= 40 && ByteOrder::getLE32(image, 0) >= 40 &&
               ByteOrder::getLE32(image, 0) <= image.size()) {
        // The colour and AND bitmaps are counted together in the height.
        const auto width = static_cast<std::int32_t>(ByteOrder::getLE32(image, 4));
        const auto height = static_cast<std::int32_t>(ByteOrder::getLE32(image, 8));
        if (width <= 0 || height <= 0)
            return std::nullopt;
        shape.width = static_cast<std::uint32_t>(width);
        shape.height = static_cast<std::uint32_t>(height) / 2;
        shape.depth = ByteOrder::getLE16(image, 14);
    } else {
        return std::nullopt;
    }
    if (shape.width == 0 || shape.height == 0 || shape.depth == 0)
        return std::nullopt;
    return shape;
}

std::optional<Entry> bestImage(std::span<const std::uint8_t> file)
{
    bool whole = false;
    const std::vector<Entry> all = entries(file, &whole);
    if (!whole)
        return std::nullopt;
    std::optional<Entry> best;
    std::uint64_t bestArea = 0;
    std::uint32_t bestDepth = 0;
    for (const Entry& entry : all) {
        const std::optional<Shape> shape = shapeOf(entry.image);
        if (!shape)
            continue;
        const std::uint64_t area = std::uint64_t{shape->width} * shape->height;
        if (!best || area > bestArea || (area == bestArea && shape->depth > bestDepth)) {
            best = entry;
            bestArea = area;
            bestDepth = shape->depth;
        }
    }
    return best;
}

} // namespace IconDirectory
