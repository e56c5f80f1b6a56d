#include "platform/gui/PictureFile.h"

#include "platform/core/PngCodec.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/PictureImage.h"

#include <QBuffer>
#include <QFile>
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

// The largest picture file read: the largest picture we take, stored without compression at
// the widest pixel format (8 bytes a pixel), with room for its headers and metadata.
constexpr std::uint64_t MaxPictureFileBytes =
    std::uint64_t{png::MaxDecodeSide} * png::MaxDecodeSide * 8 + 16 * 1024 * 1024;
// Enough of a file's start for every reader to recognise its format.
constexpr std::uint64_t PictureFileStartBytes = 64 * 1024;

// The file's name suffix when it names a format Qt reads: a reader told it looks at the
// data with that format's reader first, as it does when it opens the file by its name.
QByteArray formatOfSuffix(const QString& path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return QImageReader::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

// Reads a picture from a file's bytes. A side above png::MaxDecodeSide is refused, by the size
// the header gives before the pixels are read.
PicturePtr readPicture(QIODevice& data, const QByteArray& format, QString* reason, PictureFileFailure* failure)
{
    auto refuse = [&](PictureFileFailure kind, const QString& why) {
        if (failure)
            *failure = kind;
        return fail(reason, why);
    };
    allowLargestPicture();
    QImageReader reader(&data, format);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return refuse(PictureFileFailure::NotPicture, QStringLiteral("The file is not a picture."));
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size))
        return refuse(PictureFileFailure::Picture, largeReason());
    const QImage image = reader.read();
    if (image.isNull())
        return refuse(PictureFileFailure::Picture, QStringLiteral("The picture's data is damaged or incomplete."));
    if (tooLarge(image.size()))
        return refuse(PictureFileFailure::Picture, largeReason());
    try {
        return gui::toPicture(image);
    } catch (const std::invalid_argument&) {
        return refuse(PictureFileFailure::Picture, largeReason());
    }
}

} // namespace

PicturePtr openPictureFile(const QString& path, QString* reason, PictureFileFailure* failure)
{
    if (failure)
        *failure = PictureFileFailure::None;
    std::string contents;
    std::string error;
    if (!readWholeFile(QFile::encodeName(path).toStdString(), &contents, MaxPictureFileBytes, &error)) {
        if (failure)
            *failure = PictureFileFailure::File;
        return fail(reason, QString::fromStdString(error));
    }
    QByteArray bytes = QByteArray::fromRawData(contents.data(), static_cast<qsizetype>(contents.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer, formatOfSuffix(path), reason, failure);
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
    std::string start;
    if (!readFileStart(QFile::encodeName(path).toStdString(), &start, PictureFileStartBytes))
        return false;
    QByteArray bytes = QByteArray::fromRawData(start.data(), static_cast<qsizetype>(start.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatOfSuffix(path));
    return reader.canRead();
}
