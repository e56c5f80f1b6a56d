#include "platform/gui/PictureFile.h"

#include "platform/gui/PictureImage.h"
#include "platform/pixels/IconDirectory.h"
#include "platform/pixels/JpegCodec.h"
#include "platform/pixels/PictureCheck.h"
#include "platform/pixels/PictureKinds.h"
#include "platform/pixels/PngCodec.h"
#include "platform/process/ProgramName.h"
#include "platform/storage/FileMessages.h"
#include "platform/storage/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace {

// Qt's image readers refuse to allocate more than their limit for one picture (128 MB unless
// raised): enough here for a picture of the largest side read, at the widest pixel format a
// reader makes (8 bytes a pixel).
void allowLargestPicture(std::int32_t maxSide)
{
    const qint64 bytes = qint64{maxSide} * maxSide * 8;
    const auto megabytes = static_cast<int>((bytes + 1024 * 1024 - 1) / (1024 * 1024));
    if (QImageReader::allocationLimit() < megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

template <typename Size>
bool tooLarge(Size width, Size height, std::int32_t maxSide)
{
    return width > Size(maxSide) || height > Size(maxSide);
}

// The largest picture file read: the largest picture we take, stored without compression at
// the widest pixel format (8 bytes a pixel), with room for its headers and metadata.
constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t{Png::MaxDecodeSide} * Png::MaxDecodeSide * 8 +
                                              16 * 1024 * 1024;
// Enough of a file's start for every reader to recognise its format.
constexpr std::uint64_t PictureFileStartBytes = 64 * 1024;

const QString DataSubject = QStringLiteral("The picture");

// The reasons, one sentence each, naming what was read.
QString emptyReason(const QString& subject)
{
    return subject + QStringLiteral(" is empty.");
}
QString notPictureReason(const QString& subject)
{
    return subject + QStringLiteral(" is not a picture.");
}
QString kindReason(const QString& subject, std::string_view kind)
{
    return subject + QStringLiteral(" is ") + QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())) +
           QStringLiteral(", which " PROGRAM_NAME " cannot open.");
}
QString largeReason(const QString& subject, std::int32_t maxSide)
{
    const QString side = QString::number(maxSide);
    return subject + QStringLiteral(" is larger than ") + side + QStringLiteral(" x ") + side +
           QStringLiteral(" pixels.");
}
QString damagedReason(const QString& subject)
{
    return subject + QStringLiteral(" is damaged or incomplete.");
}
QString memoryReason(const QString& subject)
{
    return subject + QStringLiteral(" is too large for the memory available.");
}

QString fileSubject(const QString& path)
{
    return QString::fromStdString(quotedFileName(QFile::encodeName(path).toStdString()));
}

std::span<const std::uint8_t> asBytes(QByteArrayView bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

// The file's name suffix when it names a format Qt reads: a reader told it looks at the
// data with that format's reader first, as it does when it opens the file by its name.
QByteArray formatOfSuffix(const QString& path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return QImageReader::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

bool qtReads(std::string_view format)
{
    return QImageReader::supportedImageFormats().contains(
        QByteArray(format.data(), static_cast<qsizetype>(format.size())));
}

// The Qt format of data of a MIME type, empty when Qt has no reader for it.
QByteArray formatOfMimeType(const QString& type)
{
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(type.toLatin1());
    return formats.isEmpty() ? QByteArray() : formats.first();
}

// Whether data of a MIME type is a picture the program reads: its own copy of an icon, PNG, or
// another image type Qt reads.
bool isPictureType(const QString& type)
{
    return type == QLatin1String(PictureMimeType) || type == QLatin1String("image/png") ||
           (type.startsWith(QLatin1String("image/")) && !formatOfMimeType(type).isEmpty());
}

// What a reading gave: a picture, or why there is none.
using Reading = Result<PicturePtr, PictureNotRead>;

Reading refused(PictureFileFailure failure, QString reason)
{
    return Failed{PictureNotRead{failure, std::move(reason)}};
}

Reading taken(PicturePtr picture)
{
    return picture;
}

// Bytes that say which kind of picture they hold (by their first bytes, or by the type of the
// data that carries them) and that its reader then cannot read are a damaged picture of that
// kind, not no picture.
Reading asDamagedKind(Reading reading, const QString& subject)
{
    if (!reading && reading.why().failure == PictureFileFailure::NotPicture)
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    return reading;
}

// What a check of a file's header against its data says, when it refuses the file.
std::optional<Reading> refusedByCheck(PictureCheck::Verdict verdict, const QString& subject, std::int32_t maxSide)
{
    switch (verdict) {
    case PictureCheck::Verdict::TooLarge:
        return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
    case PictureCheck::Verdict::Damaged:
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    case PictureCheck::Verdict::Unknown:
    case PictureCheck::Verdict::Whole:
        break;
    }
    return std::nullopt;
}

// Why a check of a format against the data refuses it, or nothing when the reader may go on.
using Check = std::function<std::optional<Reading>(std::string_view format)>;

// A picture of a format that Qt's readers decode, read from the device. The header is checked
// against the data first, for the format the reader takes it for (the size it declares, and
// whether the data can fill it), so that a reader never makes a picture of a file cut short;
// the reader is gone before the image is taken over, so that the image is ours alone.
Reading readDevice(QIODevice& device, const QByteArray& format, Transparency transparency, const QString& subject,
                   std::int32_t maxSide, const Check& check)
{
    QImage image;
    {
        QImageReader reader(&device, format);
        reader.setAutoTransform(false);
        if (!reader.canRead())
            return refused(PictureFileFailure::NotPicture, notPictureReason(subject));
        const QByteArray used = reader.format();
        if (std::optional<Reading> refusal = check(
                std::string_view(used.constData(), static_cast<std::size_t>(used.size()))))
            return std::move(*refusal);
        const QSize size = reader.size();
        if (size.isValid() && tooLarge(size.width(), size.height(), maxSide))
            return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
        allowLargestPicture(maxSide);
        image = reader.read();
    }
    if (image.isNull())
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    if (tooLarge(image.width(), image.height(), maxSide))
        return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
    try {
        return taken(Gui::toPicture(std::move(image), transparency));
    } catch (const std::bad_alloc&) {
        return refused(PictureFileFailure::Picture, memoryReason(subject));
    }
}

// Bytes in memory through Qt's readers, checked whole.
Reading readWithQt(QByteArrayView bytes, const QByteArray& format, Transparency transparency, const QString& subject,
                   std::int32_t maxSide)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readDevice(buffer, format, transparency, subject, maxSide, [&](std::string_view used) {
        return refusedByCheck(PictureCheck::check(used, asBytes(bytes), static_cast<std::uint32_t>(maxSide)), subject,
                              maxSide);
    });
}

// PNG data, through the program's own decoder.
Reading readPng(std::span<const std::uint8_t> data, Transparency transparency, const QString& subject,
                std::int32_t maxSide)
{
    if (const auto size = Png::declaredSize(data); size && tooLarge(size->width, size->height, maxSide))
        return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
    const auto picture = Png::decode(data, maxSide, transparency);
    if (picture)
        return taken(*picture);
    return refused(PictureFileFailure::Picture,
                   picture.why() == Png::OutOfMemoryError ? memoryReason(subject) : damagedReason(subject));
}

// JPEG data, through libjpeg.
Reading readJpeg(std::span<const std::uint8_t> data, const PictureKinds::Kind& kind, const QString& subject,
                 std::int32_t maxSide)
{
    const auto picture = Jpeg::decode(data, maxSide);
    if (picture)
        return taken(*picture);
    switch (picture.why()) {
    case Jpeg::Failure::TooLarge:
        return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
    case Jpeg::Failure::OutOfMemory:
        return refused(PictureFileFailure::Picture, memoryReason(subject));
    case Jpeg::Failure::Unsupported:
        return refused(PictureFileFailure::Picture, kindReason(subject, kind.name));
    case Jpeg::Failure::None:
    case Jpeg::Failure::Damaged:
        break;
    }
    return refused(PictureFileFailure::Picture, damagedReason(subject));
}

// An icon file gives its largest image, of equal sizes the one with the most colours: one
// stored as PNG through the program's own decoder, a bitmap through Qt's reader once it is
// seen whole. Qt's reader decodes a bitmap at the size its directory entry gives, which may not
// be the bitmap's own: it is given the bitmap alone, under an entry that gives its own size,
// and a picture of any other size is refused.
Reading readIconFile(QByteArrayView bytes, const PictureKinds::Kind& kind, Transparency transparency,
                     const QString& subject, std::int32_t maxSide)
{
    const std::span<const std::uint8_t> file = asBytes(bytes);
    const std::optional<IconDirectory::Entry> best = IconDirectory::bestImage(file);
    if (!best)
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    if (Png::hasSignature(best->image))
        return readPng(best->image, transparency, subject, maxSide);
    if (!qtReads(kind.format))
        return refused(PictureFileFailure::Picture, kindReason(subject, kind.name));
    if (std::optional<Reading> refusal = refusedByCheck(
            PictureCheck::checkIconBitmap(best->image, static_cast<std::uint32_t>(maxSide)), subject, maxSide))
        return std::move(*refusal);
    const std::optional<IconDirectory::Shape> shape = IconDirectory::shapeOf(best->image);
    const std::vector<std::uint8_t> alone = IconDirectory::fileOfImageAlone(file, *best);
    if (!shape || alone.empty())
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    Reading reading = asDamagedKind(
        readWithQt(QByteArrayView(alone.data(), static_cast<qsizetype>(alone.size())),
                   QByteArray(kind.format.data(), static_cast<qsizetype>(kind.format.size())), transparency, subject,
                   maxSide),
        subject);
    if (reading && (static_cast<std::uint32_t>((*reading)->width()) != shape->width ||
                    static_cast<std::uint32_t>((*reading)->height()) != shape->height))
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    return reading;
}

// Whether the bytes that start a file are of a format that Qt's readers decode: a kind they
// read known by its signature, or no kind known here, which they may know by the file's name.
bool readByQt(std::span<const std::uint8_t> start)
{
    if (Png::hasSignature(start))
        return false;
    const PictureKinds::Kind* kind = PictureKinds::kindOf(start);
    // A plain bitmap's digits may need spaces between them, given in memory.
    const bool plainBitmap = start.size() >= 2 && start[0] == 'P' && start[1] == '1';
    return !kind || (kind->format != "jpeg" && kind->format != "ico" && kind->format != "cur" && !plainBitmap &&
                     qtReads(kind->format));
}

// A file of a format that Qt's readers decode, read by them from the opened file itself, so
// that a large one is read once and costs no copy of its bytes beside its picture. Its start
// and size are checked; nothing when the check must read the whole file, which is then read
// from memory.
std::optional<Reading> readFileWithQt(const OpenedFile& file, std::span<const std::uint8_t> start,
                                      const QByteArray& format, Transparency transparency, const QString& subject)
{
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    bool readWhole = false;
    Reading reading = readDevice(device, format, transparency, subject, Png::MaxDecodeSide, [&](std::string_view used) {
        const std::optional<PictureCheck::Verdict> verdict = PictureCheck::checkStart(used, start, file.size(),
                                                                                      Png::MaxDecodeSide);
        readWhole = !verdict;
        // Without a verdict the reader stops here, and the file is read whole instead.
        return verdict ? refusedByCheck(*verdict, subject, Png::MaxDecodeSide)
                       : std::optional<Reading>(refused(PictureFileFailure::File, {}));
    });
    if (readWhole)
        return std::nullopt;
    return reading;
}

Reading readBytes(QByteArrayView bytes, const QString& subject, const QByteArray& formatHint, Transparency transparency,
                  std::int32_t maxSide)
{
    if (bytes.isEmpty())
        return refused(PictureFileFailure::File, emptyReason(subject));
    const std::span<const std::uint8_t> data = asBytes(bytes);
    if (Png::hasSignature(data))
        return readPng(data, transparency, subject, maxSide);
    const PictureKinds::Kind* kind = PictureKinds::kindOf(data);
    if (!kind)
        return readWithQt(bytes, formatHint, transparency, subject, maxSide);
    if (kind->format == "jpeg")
        return readJpeg(data, *kind, subject, maxSide);
    if (kind->format == "ico" || kind->format == "cur")
        return readIconFile(bytes, *kind, transparency, subject, maxSide);
    if (!qtReads(kind->format))
        return refused(PictureFileFailure::Picture, kindReason(subject, kind->name));
    if (const auto separated = PictureCheck::separatedPlainBitmap(data))
        return asDamagedKind(readWithQt(QByteArrayView(separated->data(), static_cast<qsizetype>(separated->size())),
                                        "pbm", transparency, subject, maxSide),
                             subject);
    // A kind known by its signature is read as that kind, whatever a name says.
    return asDamagedKind(readWithQt(bytes, QByteArray(kind->format.data(), static_cast<qsizetype>(kind->format.size())),
                                    transparency, subject, maxSide),
                         subject);
}

} // namespace

Result<PicturePtr, PictureNotRead> readPicture(QByteArrayView bytes, const QString& subject,
                                               const QByteArray& formatHint, Transparency transparency,
                                               std::int32_t maxSide)
{
    return readBytes(bytes, subject, formatHint, transparency, std::clamp(maxSide, 1, Png::MaxDecodeSide));
}

Result<PicturePtr, PictureNotRead> openPictureFile(const QString& path, Transparency transparency)
{
    const auto file = openRegularFile(QFile::encodeName(path).toStdString(), MaxPictureFileBytes);
    if (!file)
        return refused(PictureFileFailure::File, QString::fromStdString(file.why()));
    const auto start = file->readStart(PictureFileStartBytes);
    if (!start)
        return refused(PictureFileFailure::File, QString::fromStdString(start.why()));
    const QString subject = fileSubject(path);
    const QByteArray formatHint = formatOfSuffix(path);
    const std::span<const std::uint8_t> startBytes = asBytes(
        QByteArrayView(start->data(), static_cast<qsizetype>(start->size())));
    // A file of a format that Qt's readers decode, larger than its start, is read by them from the
    // file itself; every other file, and one that its check must read whole, from memory.
    if (startBytes.size() < file->size() && readByQt(startBytes)) {
        const PictureKinds::Kind* kind = PictureKinds::kindOf(startBytes);
        const QByteArray format = kind ? QByteArray(kind->format.data(), static_cast<qsizetype>(kind->format.size()))
                                       : formatHint;
        std::optional<Reading> reading = readFileWithQt(*file, startBytes, format, transparency, subject);
        if (reading)
            return kind ? asDamagedKind(std::move(*reading), subject) : std::move(*reading);
    }
    const auto contents = startBytes.size() < file->size() ? file->readAll(MaxPictureFileBytes) : start;
    if (!contents)
        return refused(PictureFileFailure::File, QString::fromStdString(contents.why()));
    return readPicture(QByteArrayView(contents->data(), static_cast<qsizetype>(contents->size())), subject, formatHint,
                       transparency);
}

bool hasPicture(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasImage())
        return true;
    const QStringList types = data->formats();
    return std::any_of(types.begin(), types.end(), isPictureType);
}

Result<PicturePtr, PictureNotRead> pictureFromData(const QMimeData* data, Transparency transparency)
{
    if (!data)
        return refused(PictureFileFailure::NotPicture, notPictureReason(DataSubject));
    // The program's own copy of an icon, then PNG data, then any other image type Qt reads.
    QStringList types{QLatin1String(PictureMimeType), QStringLiteral("image/png")};
    bool offersImageData = false;
    for (const QString& type : data->formats()) {
        offersImageData = offersImageData || type.startsWith(QLatin1String("image/"));
        if (!types.contains(type) && isPictureType(type))
            types.append(type);
    }
    bool offersEmptyData = false;
    for (const QString& type : types) {
        if (!data->hasFormat(type))
            continue;
        const QByteArray bytes = data->data(type);
        if (bytes.isEmpty()) {
            offersEmptyData = true;
            continue;
        }
        // Under the program's own type there is only its own PNG: anything else there is damaged,
        // whatever format its bytes show.
        if (type == QLatin1String(PictureMimeType)) {
            const std::span<const std::uint8_t> png = asBytes(bytes);
            return Png::hasSignature(png) ? readPng(png, transparency, DataSubject, Png::MaxDecodeSide)
                                          : refused(PictureFileFailure::Picture, damagedReason(DataSubject));
        }
        return asDamagedKind(readBytes(bytes, DataSubject, formatOfMimeType(type), transparency, Png::MaxDecodeSide),
                             DataSubject);
    }
    // An image that this program made and holds as it is. Image data of another program is read
    // only as bytes above: Qt's image of it would be decoded by Qt's own readers.
    if (offersImageData || !data->hasImage())
        return refused(PictureFileFailure::NotPicture,
                       offersEmptyData ? emptyReason(DataSubject) : notPictureReason(DataSubject));
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return refused(PictureFileFailure::Picture, damagedReason(DataSubject));
    if (tooLarge(image.width(), image.height(), Png::MaxDecodeSide))
        return refused(PictureFileFailure::Picture, largeReason(DataSubject, Png::MaxDecodeSide));
    try {
        return taken(Gui::toPicture(image, transparency));
    } catch (const std::bad_alloc&) {
        return refused(PictureFileFailure::Picture, memoryReason(DataSubject));
    }
}

void setIconPictureData(QMimeData& data, const Picture& exportPicture, const Picture& picture)
{
    data.setImageData(Gui::toQImage(exportPicture));
    Picture opaque = picture; // its pixels shared, not copied
    opaque.removeMask();
    const Bytes png = Png::encode(opaque, Png::QuickEncoding);
    data.setData(QLatin1String(PictureMimeType),
                 QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
}

bool isPictureFile(const QString& path)
{
    const auto read = readFileStart(QFile::encodeName(path).toStdString(), PictureFileStartBytes);
    if (!read)
        return false;
    const std::string& start = *read;
    // The formats read by the program's own decoders, then those Qt's readers know.
    const std::span<const std::uint8_t> bytes = asBytes(
        QByteArrayView(start.data(), static_cast<qsizetype>(start.size())));
    if (Png::hasSignature(bytes) || Jpeg::hasSignature(bytes))
        return true;
    QByteArray data = QByteArray::fromRawData(start.data(), static_cast<qsizetype>(start.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatOfSuffix(path));
    return reader.canRead();
}
