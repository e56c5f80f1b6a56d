#include "platform/gui/PictureImage.h"

namespace gui {

QImage toQImage(const Picture& picture, MaskUse use)
{
    if (picture.isEmpty())
        return {};
    const Picture* mask = use == MaskUse::Apply ? picture.mask().get() : nullptr;
    QImage image(picture.width(), picture.height(),
                 mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const auto width = static_cast<std::size_t>(picture.width());
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const Color* in = picture.row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (mask) {
            const Color* m = mask->row(y);
            for (std::size_t x = 0; x < width; ++x)
                out[x] = (static_cast<QRgb>(maskOpacity(m[x])) << 24) | (in[x] & 0xFFFFFFu);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                out[x] = 0xFF000000u | (in[x] & 0xFFFFFFu);
        }
    }
    return image;
}

PicturePtr toPicture(const QImage& image)
{
    if (image.isNull())
        return Picture::create(0, 0);
    const bool alpha = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto picture = Picture::createForOverwrite(source.width(), source.height());
    PicturePtr mask = alpha ? Picture::createForOverwrite(source.width(), source.height()) : nullptr;
    const auto width = static_cast<std::size_t>(source.width());
    for (std::int32_t y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        Color* out = picture->row(y);
        for (std::size_t x = 0; x < width; ++x)
            out[x] = in[x] & 0xFFFFFFu;
        if (mask) {
            Color* m = mask->row(y);
            for (std::size_t x = 0; x < width; ++x)
                m[x] = maskFromOpacity(static_cast<int>(in[x] >> 24));
        }
    }
    if (mask)
        picture->setMask(std::move(mask));
    return picture;
}

} // namespace gui
