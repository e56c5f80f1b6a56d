// libFuzzer target for the check of a picture file's header against its data: any bytes, as
// each format that is checked, give a verdict without reading outside them, and quickly.
#include "platform/pixels/PictureCheck.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const char* format : {"gif", "pbm", "pgm", "ppm", "xpm", "xbm"})
        (void)PictureCheck::check(format, bytes, 8192);
    return 0;
}
