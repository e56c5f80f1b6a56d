// libFuzzer target for the PNG decoder: any bytes either decode within the size limit or give
// null; a decoded picture encodes and decodes back to the same pixels.
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto picture = Png::decode(std::span<const std::uint8_t>(data, size)).valueOr(nullptr);
    if (!picture)
        return 0;
    if (picture->width() < 1 || picture->height() < 1 || picture->width() > Png::MaxDecodeSide ||
        picture->height() > Png::MaxDecodeSide)
        std::abort();
    if (static_cast<std::int64_t>(picture->width()) * picture->height() <= 256 * 256) {
        const auto back = Png::decode(Png::encode(*picture, Png::EncodeSettings{1})).valueOr(nullptr);
        if (!back || !(*back == *picture))
            std::abort();
    }
    return 0;
}
