// libFuzzer target for the JPEG decoder: any bytes either decode to a picture within the size
// limit, opaque, or fail with the reason.
#include "platform/pixels/JpegCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto decoded = Jpeg::decode(std::span<const std::uint8_t>(data, size));
    if (decoded ? *decoded == nullptr : decoded.why() == Jpeg::Failure::None)
        std::abort();
    if (!decoded)
        return 0;
    const PicturePtr& picture = *decoded;
    if (picture->width() < 1 || picture->height() < 1 || picture->width() > Png::MaxDecodeSide ||
        picture->height() > Png::MaxDecodeSide || picture->mask())
        std::abort();
    // Every pixel is 0x00RRGGBB.
    for (std::int32_t y = 0; y < picture->height(); ++y)
        for (std::int32_t x = 0; x < picture->width(); ++x)
            if (picture->row(y)[x] >> 24)
                std::abort();
    return 0;
}
