#include "platform/gui/PictureFile.h"

#include "platform/core/PngCodec.h"
#include "platform/gui/PictureImage.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <stdexcept>

namespace {

// Qt's image readers refuse to allocate more than their limit for one picture (128 MB unless
// raised): enough here for a picture of the largest side we read, at the widest pixel format
// a reader makes (8 bytes a pixel).
void allowLargestPicture()
{
    constexpr qint64 bytes = qint64{png::MaxDecodeSide} * png::MaxDecodeSide * 8;
    constexpr int megabytes = static_cast<int>(bytes / (1024 * 1024));
    if (QImageReader::allocationLimit() < megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

bool tooLarge(const QSize& size)
{
    return size.width() > png::MaxDecodeSide || size.height() > png::MaxDecodeSide;
}

QString largeReason()
{
    const QString side = QString::number(png::MaxDecodeSide);
    return QStringLiteral("The picture is larger than ") + side + QStringLiteral(" x ") + side +
           QStringLiteral(" pixels.");
}

PicturePtr fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return nullptr;
}

} // namespace

PicturePtr openPictureFile(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(reason, QStringLiteral("The file cannot be read."));
    allowLargestPicture();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return fail(reason, QStringLiteral("The file is not a picture."));
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size))
        return fail(reason, largeReason());
    const QImage image = reader.read();
    if (image.isNull())
        return fail(reason, QStringLiteral("The picture's data is damaged or incomplete."));
    if (tooLarge(image.size()))
        return fail(reason, largeReason());
    try {
        return gui::toPicture(image);
    } catch (const std::invalid_argument&) {
        return fail(reason, largeReason());
    }
}

PicturePtr pictureFromImageData(const QMimeData* data, QString* reason)
{
    if (!data || !data->hasImage())
        return fail(reason, QStringLiteral("There is no picture."));
    allowLargestPicture();
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return fail(reason, QStringLiteral("The picture's data is damaged or incomplete."));
    if (tooLarge(image.size()))
        return fail(reason, largeReason());
    return gui::toPicture(image);
}

bool isPictureFile(const QString& path)
{
    return !QImageReader::imageFormat(path).isEmpty();
}
