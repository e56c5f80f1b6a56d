// libFuzzer target for the choice of an ICO or cursor file's image that the picture reader
// shows: the chosen image lies within the file, is the largest of the known shapes whose bytes
// can fill them, and is decoded (a PNG, a bitmap) at the size its header gives without reading
// outside it.
#include "platform/pixels/BmpCodec.h"
#include "platform/pixels/IconDirectory.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto best = IconDirectory::bestImage(file);
    if (!best)
        return 0;
    if (best->image.data() < file.data() || best->image.data() + best->image.size() > file.data() + file.size())
        std::abort();
    const auto shape = IconDirectory::shapeOf(best->image);
    if (!shape || (!shape->png && Bmp::checkIconImage(best->image) == Bmp::Failure::Damaged))
        std::abort();
    for (const IconDirectory::Entry& entry : IconDirectory::entries(file))
        if (const auto other = IconDirectory::shapeOf(entry.image))
            if (std::uint64_t{other->width} * other->height > std::uint64_t{shape->width} * shape->height &&
                (other->png || Bmp::checkIconImage(entry.image) != Bmp::Failure::Damaged))
                std::abort();
    const auto picture = Png::hasSignature(best->image) ? Png::decode(best->image, 256).valueOr(nullptr)
                                                        : Bmp::decodeIconImage(best->image, 256).valueOr(nullptr);
    if (picture &&
        (std::uint32_t(picture->width()) != shape->width || std::uint32_t(picture->height()) != shape->height))
        std::abort();
    return 0;
}
