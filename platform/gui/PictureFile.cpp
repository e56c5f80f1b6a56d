#include "platform/gui/PictureFile.h"

#include "platform/gui/PictureImage.h"
#include "platform/pixels/BmpCodec.h"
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
#include <cerrno>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>

#include <unistd.h>

namespace {

template <typename Size>
bool tooLarge(Size width, Size height, std::int32_t maxSide)
{
    return width > Size(maxSide) || height > Size(maxSide);
}

// The largest picture file read: the largest picture we take, stored without compression at
// the widest pixel format (8 bytes a pixel), with room for its headers and metadata.
constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t{Png::MaxDecodeSide} * Png::MaxDecodeSide * 8 +
                                              16 * 1024 * 1024;
// Enough of a file's start for the program to know its format, and to hold a bitmap's headers
// and colour table.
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

QByteArray qtFormat(std::string_view format)
{
    return QByteArray(format.data(), static_cast<qsizetype>(format.size()));
}

bool qtReads(std::string_view format)
{
    return QImageReader::supportedImageFormats().contains(qtFormat(format));
}

// The kinds the program decodes itself, whatever Qt's readers there are.
bool ownKind(const PictureKinds::Kind& kind)
{
    return kind.format == "png" || kind.format == "jpeg" || kind.format == "bmp" || kind.format == "ico" ||
           kind.format == "cur";
}

// The Qt format of data of a MIME type, empty when Qt has no reader for it.
QByteArray formatOfMimeType(const QString& type)
{
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(type.toLatin1());
    return formats.isEmpty() ? QByteArray() : formats.first();
}

// Whether data of a MIME type is a picture the program reads: its own copy of an icon, PNG, or
// another image type Qt names (the program decodes some of them itself).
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

// Qt's image readers refuse to allocate more than their limit for one picture (128 MB unless
// set). For one read the limit is a picture of the largest side taken, at the widest pixel
// format a reader makes (8 bytes a pixel), and what it was is put back afterwards; reads take
// turns, so that none sees the limit of another.
class AllocationLimit {
public:
    explicit AllocationLimit(std::int32_t maxSide) : m_turn(turns()), m_previous(QImageReader::allocationLimit())
    {
        constexpr qint64 Megabyte = 1024 * 1024;
        const qint64 bytes = qint64{maxSide} * maxSide * 8;
        QImageReader::setAllocationLimit(static_cast<int>((bytes + Megabyte - 1) / Megabyte));
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    static std::mutex& turns()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::lock_guard<std::mutex> m_turn;
    int m_previous;
};

// A picture of a format that Qt's readers decode, from the device, once the program's own check
// of its header against its data has passed: the reader is told the format the program found,
// and neither guesses another nor reads the data to choose. The reader is gone before the image
// is taken over, so that the image is ours alone.
Reading readWithQt(QIODevice& device, std::string_view format, Transparency transparency, const QString& subject,
                   std::int32_t maxSide)
{
    QImage image;
    {
        const AllocationLimit limit(maxSide);
        QImageReader reader;
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        reader.setFormat(qtFormat(format));
        reader.setDevice(&device);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (size.isValid() && tooLarge(size.width(), size.height(), maxSide))
            return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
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

// Bytes in memory of a format that Qt's readers decode, checked whole first.
Reading readMemoryWithQt(QByteArrayView bytes, std::string_view format, Transparency transparency,
                         const QString& subject, std::int32_t maxSide)
{
    if (std::optional<Reading> refusal = refusedByCheck(
            PictureCheck::check(format, asBytes(bytes), static_cast<std::uint32_t>(maxSide)), subject, maxSide))
        return std::move(*refusal);
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readWithQt(buffer, format, transparency, subject, maxSide);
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

// What one of the program's own decoders (Jpeg, Bmp) gave: its picture, or why it gave none.
template <typename Failure>
Reading decoded(Result<PicturePtr, Failure> picture, const PictureKinds::Kind& kind, const QString& subject,
                std::int32_t maxSide)
{
    if (picture)
        return taken(*picture);
    switch (picture.why()) {
    case Failure::TooLarge:
        return refused(PictureFileFailure::Picture, largeReason(subject, maxSide));
    case Failure::OutOfMemory:
        return refused(PictureFileFailure::Picture, memoryReason(subject));
    case Failure::Unsupported:
        return refused(PictureFileFailure::Picture, kindReason(subject, kind.name));
    case Failure::None:
    case Failure::Damaged:
        break;
    }
    return refused(PictureFileFailure::Picture, damagedReason(subject));
}

// An icon file gives its largest image, of equal sizes the one with the most colours, at the
// size its own header gives: one stored as PNG through the program's own decoder, a bitmap
// through its own as well.
Reading readIconFile(std::span<const std::uint8_t> file, const PictureKinds::Kind& kind, Transparency transparency,
                     const QString& subject, std::int32_t maxSide)
{
    const std::optional<IconDirectory::Entry> best = IconDirectory::bestImage(file);
    if (!best)
        return refused(PictureFileFailure::Picture, damagedReason(subject));
    if (Png::hasSignature(best->image))
        return readPng(best->image, transparency, subject, maxSide);
    return decoded(Bmp::decodeIconImage(best->image, maxSide, transparency), kind, subject, maxSide);
}

// Why bytes of a kind (null: none known) are no picture the program opens: bytes of no kind
// it knows are no picture, and a kind that neither it nor Qt's readers here decode is named.
// Nothing for a kind it reads.
std::optional<Reading> refusedKind(const PictureKinds::Kind* kind, const QString& subject)
{
    if (!kind)
        return refused(PictureFileFailure::NotPicture, notPictureReason(subject));
    if (!ownKind(*kind) && !qtReads(kind->format))
        return refused(PictureFileFailure::Picture, kindReason(subject, kind->name));
    return std::nullopt;
}

// Bytes in memory, of the kind their first bytes show: a signature the program does not know
// is no picture, and a kind it cannot open is named.
Reading readBytes(QByteArrayView bytes, const QString& subject, Transparency transparency, std::int32_t maxSide)
{
    if (bytes.isEmpty())
        return refused(PictureFileFailure::File, emptyReason(subject));
    const std::span<const std::uint8_t> data = asBytes(bytes);
    const PictureKinds::Kind* kind = PictureKinds::kindOf(data);
    if (std::optional<Reading> refusal = refusedKind(kind, subject))
        return std::move(*refusal);
    if (kind->format == "png")
        return readPng(data, transparency, subject, maxSide);
    if (kind->format == "jpeg")
        return decoded(Jpeg::decode(data, maxSide), *kind, subject, maxSide);
    if (kind->format == "bmp")
        return decoded(Bmp::decode(Bmp::sourceOf(data), maxSide, transparency), *kind, subject, maxSide);
    if (kind->format == "ico" || kind->format == "cur")
        return readIconFile(data, *kind, transparency, subject, maxSide);
    if (const auto separated = PictureCheck::separatedPlainBitmap(data))
        return readMemoryWithQt(QByteArrayView(separated->data(), static_cast<qsizetype>(separated->size())),
                                kind->format, transparency, subject, maxSide);
    return readMemoryWithQt(bytes, kind->format, transparency, subject, maxSide);
}

// Reads count bytes of the file from offset, as many reads as it takes.
bool readAt(int descriptor, std::uint64_t offset, std::span<std::uint8_t> into)
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(descriptor, into.data() + done, into.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file of a format that Qt's readers decode, read by them from the opened file itself, so
// that a large one is read once and costs no copy of its bytes beside its picture. Its start
// and size are checked first; nothing when the check must read the whole file, which is then
// read from memory.
std::optional<Reading> readFileWithQt(const OpenedFile& file, std::span<const std::uint8_t> start,
                                      std::string_view format, Transparency transparency, const QString& subject)
{
    const std::optional<PictureCheck::Verdict> verdict = PictureCheck::checkStart(format, start, file.size(),
                                                                                  Png::MaxDecodeSide);
    if (!verdict)
        return std::nullopt;
    if (std::optional<Reading> refusal = refusedByCheck(*verdict, subject, Png::MaxDecodeSide))
        return refusal;
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    return readWithQt(device, format, transparency, subject, Png::MaxDecodeSide);
}

} // namespace

Result<PicturePtr, PictureNotRead> readPicture(QByteArrayView bytes, const QString& subject, Transparency transparency,
                                               std::int32_t maxSide)
{
    return readBytes(bytes, subject, transparency, std::clamp(maxSide, 1, Png::MaxDecodeSide));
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
    const std::span<const std::uint8_t> startBytes = asBytes(
        QByteArrayView(start->data(), static_cast<qsizetype>(start->size())));
    const bool larger = startBytes.size() < file->size();
    const PictureKinds::Kind* kind = PictureKinds::kindOf(startBytes);
    if (kind && larger) {
        // A bitmap is read from its file a band of rows at a time, and a file of a format that
        // Qt's readers decode by them from the file itself; neither is copied into memory first.
        if (kind->format == "bmp") {
            const int descriptor = file->descriptor();
            const Bmp::Source source{startBytes, file->size(),
                                     [descriptor](std::uint64_t offset, std::span<std::uint8_t> into) {
                                         return readAt(descriptor, offset, into);
                                     }};
            return decoded(Bmp::decode(source, Png::MaxDecodeSide, transparency), *kind, subject, Png::MaxDecodeSide);
        }
        // A plain bitmap's digits may need spaces between them, given in memory.
        const bool plainBitmap = startBytes[0] == 'P' && startBytes[1] == '1';
        if (!ownKind(*kind) && qtReads(kind->format) && !plainBitmap)
            if (std::optional<Reading> reading = readFileWithQt(*file, startBytes, kind->format, transparency, subject))
                return std::move(*reading);
    }
    // Refused before the whole file is read; an empty file is said to be empty below.
    if (!startBytes.empty())
        if (std::optional<Reading> refusal = refusedKind(kind, subject))
            return std::move(*refusal);
    const auto contents = larger ? file->readAll(MaxPictureFileBytes) : start;
    if (!contents)
        return refused(PictureFileFailure::File, QString::fromStdString(contents.why()));
    return readPicture(QByteArrayView(contents->data(), static_cast<qsizetype>(contents->size())), subject,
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
        // Data of a picture type that holds no picture of any kind is a damaged picture.
        Reading reading = readBytes(bytes, DataSubject, transparency, Png::MaxDecodeSide);
        if (!reading && reading.why().failure == PictureFileFailure::NotPicture)
            return refused(PictureFileFailure::Picture, damagedReason(DataSubject));
        return reading;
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
    const PictureKinds::Kind* kind = PictureKinds::kindOf(
        asBytes(QByteArrayView(read->data(), static_cast<qsizetype>(read->size()))));
    return kind && (ownKind(*kind) || qtReads(kind->format));
}
