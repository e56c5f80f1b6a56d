#include "platform/pixels/IconDirectory.h"

#include "platform/base/ByteOrder.h"
#include "platform/pixels/BmpCodec.h"
#include "platform/pixels/PngCodec.h"

namespace IconDirectory {

namespace {

constexpr std::size_t HeaderBytes = 6, EntryBytes = 16;

// The number of entries the directory declares; 0 for a file too short to say.
std::uint32_t declaredCount(std::span<const std::uint8_t> file) noexcept
{
    return file.size() >= HeaderBytes ? ByteOrder::getLE16(file, 4) : 0;
}

// Whether the directory's i-th entry lies within the file.
bool listed(std::span<const std::uint8_t> file, std::uint32_t i) noexcept
{
    return HeaderBytes + EntryBytes * (std::uint64_t{i} + 1) <= file.size();
}

// The i-th entry of a directory that lists it; nothing when its image does not lie whole
// within the file.
std::optional<Entry> entryAt(std::span<const std::uint8_t> file, std::uint32_t i) noexcept
{
    const std::size_t e = HeaderBytes + EntryBytes * std::size_t{i};
    const std::uint64_t bytes = ByteOrder::getLE32(file, e + 8);
    const std::uint64_t offset = ByteOrder::getLE32(file, e + 12);
    if (offset > file.size() || bytes > file.size() - offset)
        return std::nullopt;
    return Entry{i, file[e + 2], file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(bytes))};
}

} // namespace

std::vector<Entry> entries(std::span<const std::uint8_t> file, bool* whole)
{
    std::vector<Entry> out;
    bool all = file.size() >= HeaderBytes;
    const std::uint32_t count = declaredCount(file);
    for (std::uint32_t i = 0; i < count && all; ++i) {
        const std::optional<Entry> entry = listed(file, i) ? entryAt(file, i) : std::nullopt;
        if (entry)
            out.push_back(*entry);
        all = entry.has_value();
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
    const std::uint32_t count = declaredCount(file);
    if (count == 0 || !listed(file, count - 1))
        return std::nullopt;
    std::optional<Entry> best;
    std::uint64_t bestArea = 0;
    std::uint32_t bestDepth = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<Entry> entry = entryAt(file, i);
        const std::optional<Shape> shape = entry ? shapeOf(entry->image) : std::nullopt;
        // A bitmap whose bytes cannot fill the size its header declares is passed over as an
        // image outside the file is.
        if (!shape || (!shape->png && Bmp::checkIconImage(entry->image) == Bmp::Failure::Damaged))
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
