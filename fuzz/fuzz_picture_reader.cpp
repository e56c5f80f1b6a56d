// libFuzzer target for the whole reader of pictures from outside the program, as it reads
// dropped or copied bytes: the kind the bytes show, the check of a header against its data,
// then the program's own decoders or Qt's readers, so that the branches where a check finds a
// file whole or cannot tell, and Qt's reader makes the picture, are fuzzed too. Pictures are
// taken up to 256 pixels a side, and Qt's readers may allocate what the program lets them for
// one picture of that side, as it does for every read: nothing here sets their limit. Any bytes
// give a picture within that size, its mask as large, or a reason.
//
// Every pixel is one the file gives, the same on every read: the bytes are read twice, with
// glibc's allocator filling the memory it hands out with 0 bytes the first time and 1 bytes the
// second (palette entries 0 and 1 where a reader keeps indexes), and a pixel that a reader left
// as it found it tells the two pictures apart. (Run it with
// GLIBC_TUNABLES=glibc.malloc.tcache_count=0, as ctest does, so that small blocks are filled
// too. Under the sanitizers, whose allocator is their own, the two reads are alike.) Run by
// libFuzzer, -malloc_limit_mb=64 also fails an allocation far beyond any picture of that side.
#include "platform/gui/PictureFile.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::int32_t MaxSide = 256;

// The byte with which the allocator fills the memory it hands out from now on; off for none.
void fillFreshMemoryWith(std::optional<std::uint8_t> byte)
{
#if defined(__GLIBC__)
    // glibc fills with the complement of the byte it is given, and 0 turns the filling off.
    mallopt(M_PERTURB, byte ? *byte ^ 0xFF : 0);
#else
    (void)byte;
#endif
}

PicturePtr read(QByteArrayView bytes, Transparency transparency)
{
    const auto picture = readPicture(bytes, QStringLiteral("The picture"), transparency, MaxSide);
    if (!picture) {
        if (picture.why().reason.isEmpty())
            std::abort();
        return nullptr;
    }
    const PicturePtr& p = *picture;
    if (!p || p->width() < 1 || p->height() < 1 || p->width() > MaxSide || p->height() > MaxSide)
        std::abort();
    if (const PicturePtr& mask = p->mask(); mask && (mask->width() != p->width() || mask->height() != p->height()))
        std::abort();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    fillFreshMemoryWith(0x00);
    const PicturePtr first = read(bytes, Transparency::Mask);
    fillFreshMemoryWith(0x01);
    const PicturePtr second = read(bytes, Transparency::Mask);
    fillFreshMemoryWith(std::nullopt);
    if ((first == nullptr) != (second == nullptr) || (first && !(*first == *second)))
        std::abort();
    (void)read(bytes, Transparency::OverWhite);
    return 0;
}
