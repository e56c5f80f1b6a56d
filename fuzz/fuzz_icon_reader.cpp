// The icon file reader on arbitrary bytes: ICO and ICNS, with PNG entries and elements.
// Build with clang and -DQUILLARY_FUZZ=ON, then for example:
//   build-fuzz/stage/bin/fuzz_icon_reader -max_total_time=300 -rss_limit_mb=1024
#include "files/iconObject.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    iconObject icon;
    icon.readIconData({data, size});
    // Whatever was read must be whole pictures with masks of their size.
    for (const PicturePtr& p :
         {icon.Thumbnail, icon.Large, icon.small, icon.Huge, icon.ResolutionIndependant, icon.WindowsToolBar}) {
        if (!p)
            continue;
        if (!p->mask() || p->mask()->width() != p->width() || p->mask()->height() != p->height())
            __builtin_trap();
    }
    if (icon.small || icon.Thumbnail)
        (void)icon.BestIcon(20);
    return 0;
}
