#include "platform/gui/PictureFile.h"

#include "platform/core/PngCodec.h"
#include "platform/gui/PictureImage.h"

#include <QImage>
#include <QImageReader>

#include <stdexcept>

PicturePtr openPictureFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > png::MaxDecodeSide ||
        size.height() > png::MaxDecodeSide)
        return nullptr;
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    try {
        return gui::toPicture(image);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

bool isPictureFile(const QString& path)
{
    return !QImageReader::imageFormat(path).isEmpty();
}
