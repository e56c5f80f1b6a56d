// libFuzzer target for the choice of an ICO or cursor file's image that the picture reader
// shows: the chosen image lies within the file, is the largest of the known shapes, is the
// image of the file that holds it alone, and is decoded (a PNG) or checked against its bytes
// (a bitmap) without reading outside them.
#include "platform/pixels/IconDirectory.h"
#include "platform/pixels/PictureCheck.h"
#include "platform/pixels/PngCodec.h"

#include <algorithm>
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
    if (!shape)
        std::abort();
    const std::vector<std::uint8_t> alone = IconDirectory::fileOfImageAlone(file, *best);
    const auto again = IconDirectory::bestImage(alone);
    if (!again || !std::equal(again->image.begin(), again->image.end(), best->image.begin(), best->image.end()))
        std::abort();
    for (const IconDirectory::Entry& entry : IconDirectory::entries(file))
        if (const auto other = IconDirectory::shapeOf(entry.image))
            if (std::uint64_t{other->width} * other->height > std::uint64_t{shape->width} * shape->height)
                std::abort();
    if (Png::hasSignature(best->image)) {
        const auto picture = Png::decode(best->image, 256).valueOr(nullptr);
        if (picture &&
            (std::uint32_t(picture->width()) != shape->width || std::uint32_t(picture->height()) != shape->height))
            std::abort();
    } else {
        (void)PictureCheck::checkIconBitmap(best->image, Png::MaxDecodeSide);
    }
    return 0;
}
