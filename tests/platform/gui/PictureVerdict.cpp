// What a reader makes of picture files, one line a file, for compare_picture_readers.py, which
// sets it beside ImageMagick and Pillow:
//
//   picture_verdict quillary|qt OUT-FOLDER FILE...
//
// quillary: the program's own reader of picture files (openPictureFile), as a user opens one.
// qt: Qt's reader as any Qt program uses it (the format from the file's name and contents); of
// a file of several images (an icon file) every image, in order.
//
// A line says "read N" and the images as "WxH" each, their pixels written to OUT-FOLDER as
// <file's index>.<image's index>.rgba (straight RGBA, 8 bits a channel, row after row), or
// "refused" and why; Qt's warnings while it read the file follow as "warning: ...".
#include "platform/gui/PictureFile.h"
#include "platform/gui/PictureImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

QStringList g_warnings;

void keepWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_warnings.append(message.simplified());
}

bool writeRgba(const QString& path, const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (int y = 0; y < rgba.height(); ++y)
        if (out.write(reinterpret_cast<const char*>(rgba.constScanLine(y)), qint64{rgba.width()} * 4) !=
            qint64{rgba.width()} * 4)
            return false;
    return true;
}

QString ourReading(const QString& file, const QString& out)
{
    const auto picture = openPictureFile(file, Transparency::Mask);
    if (!picture)
        return QStringLiteral("refused ") + picture.why().reason;
    const QImage image = Gui::toQImage(**picture);
    if (!writeRgba(out + QStringLiteral(".0.rgba"), image))
        return QStringLiteral("refused: cannot write the pixels");
    return QStringLiteral("read 1 %1x%2").arg(image.width()).arg(image.height());
}

QString qtReading(const QString& file, const QString& out)
{
    QImageReader reader(file);
    QStringList sizes;
    for (int i = 0;; ++i) {
        const QImage image = reader.read();
        if (image.isNull()) {
            if (i == 0)
                return QStringLiteral("refused ") + reader.errorString();
            break;
        }
        if (!writeRgba(out + QStringLiteral(".%1.rgba").arg(i), image))
            return QStringLiteral("refused: cannot write the pixels");
        sizes.append(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
        if (reader.imageCount() <= 1 || !reader.jumpToNextImage())
            break;
    }
    return QStringLiteral("read %1 ").arg(sizes.size()) + sizes.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || (args[1] != QLatin1String("quillary") && args[1] != QLatin1String("qt"))) {
        std::fprintf(stderr, "usage: picture_verdict quillary|qt OUT-FOLDER FILE...\n");
        return 2;
    }
    qInstallMessageHandler(keepWarning);
    for (int i = 3; i < args.size(); ++i) {
        g_warnings.clear();
        const QString out = args[2] + QLatin1Char('/') + QString::number(i - 3);
        const QString line = args[1] == QLatin1String("qt") ? qtReading(args[i], out) : ourReading(args[i], out);
        std::printf("%s\n", line.toUtf8().constData());
        for (const QString& warning : g_warnings)
            std::printf("warning: %s\n", warning.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
