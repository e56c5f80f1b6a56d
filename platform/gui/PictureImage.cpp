#include "platform/gui/PictureImage.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Gui {

namespace {

// Rows converted at a time from an image of another format: about a megapixel.
constexpr std::size_t BandPixels = 1u << 20;

// Turns a row of Qt's 32-bit pixels (0xAARRGGBB, straight alpha) into ours in place: the alpha
// byte into the mask row or flattened over white, or (no alpha) only cleared.
void takeRow(Color* row, Color* mask, std::size_t width, bool alpha)
{
    if (alpha) {
        separateOpacity(row, mask, width);
        return;
    }
    for (std::size_t x = 0; x < width; ++x)
        row[x] &= 0xFFFFFFu;
}

// Whether the image's own pixels can become the picture's: 32-bit pixels laid out as ours,
// rows without padding, and no other image sharing them.
bool canTakeOver(const QImage& image)
{
    const QImage::Format format = image.format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
            format == QImage::Format_ARGB32_Premultiplied) &&
           image.isDetached() && image.bytesPerLine() == static_cast<qsizetype>(image.width()) * 4;
}

} // namespace

QImage toQImage(const Picture& picture, MaskUse use)
{
    if (picture.isEmpty())
        return {};
    const Picture* mask = use == MaskUse::Apply ? picture.mask().get() : nullptr;
    QImage image(picture.width(), picture.height(), mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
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

PicturePtr toPicture(QImage image, Transparency transparency)
{
    if (image.isNull())
        return Picture::create(0, 0);
    if (image.width() > Picture::MaxSide || image.height() > Picture::MaxSide)
        throw std::invalid_argument("picture size out of range");
    const bool alpha = image.hasAlphaChannel();
    const auto width = static_cast<std::size_t>(image.width());
    const std::int32_t height = image.height();
    PicturePtr mask = alpha && transparency == Transparency::Mask ? Picture::createForOverwrite(image.width(), height)
                                                                  : nullptr;

    PicturePtr picture;
    if (canTakeOver(image)) {
        if (image.format() == QImage::Format_ARGB32_Premultiplied)
            image.convertTo(QImage::Format_ARGB32); // in place: the same 32-bit pixels, made straight
        auto* pixels = reinterpret_cast<Color*>(image.bits());
        for (std::int32_t y = 0; y < height; ++y)
            takeRow(pixels + width * static_cast<std::size_t>(y), mask ? mask->row(y) : nullptr, width, alpha);
        // The block lives as long as the image that holds it, which its deleter keeps.
        auto holder = std::make_shared<QImage>(std::move(image));
        picture = Picture::adopt(static_cast<std::int32_t>(width), height,
                                 std::shared_ptr<Color[]>(pixels, [holder](Color*) mutable { holder.reset(); }));
    } else {
        picture = Picture::createForOverwrite(static_cast<std::int32_t>(width), height);
        const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        const auto band = static_cast<std::int32_t>(std::max<std::size_t>(1, BandPixels / width));
        for (std::int32_t top = 0; top < height; top += band) {
            const std::int32_t rows = std::min(band, height - top);
            const QImage part = image.copy(0, top, image.width(), rows).convertToFormat(format);
            for (std::int32_t y = 0; y < rows; ++y) {
                Color* row = picture->row(top + y);
                std::copy_n(reinterpret_cast<const Color*>(part.constScanLine(y)), width, row);
                takeRow(row, mask ? mask->row(top + y) : nullptr, width, alpha);
            }
        }
    }
    if (mask)
        picture->setMask(std::move(mask));
    return picture;
}

} // namespace Gui
