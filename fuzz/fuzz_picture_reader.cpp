// libFuzzer target for the whole reader of pictures from outside the program, as it reads
// dropped or copied bytes: the kind the bytes show, the check of a header against its data,
// then the program's own decoders or Qt's readers, so that the branches where a check finds a
// file whole or cannot tell, and Qt's reader makes the picture, are fuzzed too. Pictures are
// taken up to 256 pixels a side, and Qt's readers may allocate 4 MB for one, so that a run
// reads many. Any bytes give a picture within that size, its mask as large, or a reason.
#include "platform/gui/PictureFile.h"

#include <QByteArrayView>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int32_t MaxSide = 256;

void read(QByteArrayView bytes, Transparency transparency)
{
    const auto picture = readPicture(bytes, QStringLiteral("The picture"), transparency, MaxSide);
    if (!picture) {
        if (picture.why().reason.isEmpty())
            std::abort();
        return;
    }
    const PicturePtr& p = *picture;
    if (!p || p->width() < 1 || p->height() < 1 || p->width() > MaxSide || p->height() > MaxSide)
        std::abort();
    if (const PicturePtr& mask = p->mask(); mask && (mask->width() != p->width() || mask->height() != p->height()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool limited = [] {
        QImageReader::setAllocationLimit(4);
        return true;
    }();
    (void)limited;
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    read(bytes, Transparency::Mask);
    read(bytes, Transparency::OverWhite);
    return 0;
}
