// The one reader of pictures from outside the program (platform/gui/PictureFile.h), which the
// command line, Import, drops and Paste share: hostile and large pictures in child processes
// whose processor time and memory are bounded, the reasons it gives, and the order in which it
// takes the formats of dragged or copied data. No application object is made: reading needs
// none, and the children fork from a process that runs nothing else.
#include "platform/core/PngCodec.h"
#include "platform/gui/PictureFile.h"
#include "support/BoundedRun.h"
#include "support/HostileFiles.h"
#include "support/PixelArt.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using pngchunks::Bytes;

constexpr std::chrono::seconds TimeLimit{60};

QByteArray asQBytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString writeFile(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    const std::string path = (dir.path / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return QString::fromStdString(path);
}

std::string summary(const PicturePtr& picture)
{
    return picture ? std::to_string(picture->width()) + "x" + std::to_string(picture->height()) : "refused";
}

// A picture as the program reads it from a file and from copied data.
std::string readFile(const QString& path)
{
    return summary(openPictureFile(path, nullptr, nullptr, Transparency::OverWhite));
}

std::string readData(const QString& type, const Bytes& bytes)
{
    QMimeData data;
    data.setData(type, asQBytes(bytes));
    return summary(pictureFromData(&data, nullptr, nullptr, Transparency::OverWhite));
}

// A 43-byte GIF whose one frame claims side x side pixels and holds one.
Bytes gifClaiming(std::uint16_t side)
{
    const auto lo = static_cast<std::uint8_t>(side & 0xFF), hi = static_cast<std::uint8_t>(side >> 8);
    return {'G', 'I', 'F', '8', '9', 'a', lo, hi, lo, hi, 0x80, 0, 0,          // screen, 2 colours
            0, 0, 255, 255, 255, 255,                                           // black, white
            0x21, 0xF9, 4, 0, 0, 0, 0, 0,                                       // no transparency
            0x2C, 0, 0, 0, 0, lo, hi, lo, hi, 0,                                // the frame
            2, 2, 0x44, 0x01, 0, 0x3B};                                         // clear, 0, end
}

// The hostile PNG files of the decoder's past faults, and those that other readers once took
// gigabytes or seconds for, through the reader as a file and as copied PNG data; and the
// hostile icon files, whose PNG images are read by the same decoder.
TEST(PictureReading, EachHostilePictureIsRefusedOrReadQuicklyInLittleMemory)
{
    constexpr double CpuLimit = 2.0;
    constexpr std::uint64_t MemoryLimit = 64ull << 20;
    TempDir dir;
    for (const hostile::File& file : hostile::files()) {
        if (file.reader == hostile::Reader::IconFile) {
            const QString path = writeFile(dir, file.name, file.bytes);
            SCOPED_TRACE(file.name);
            const bounded::Run run = bounded::run([&] { return readFile(path); }, TimeLimit);
            ASSERT_TRUE(run.finished);
            EXPECT_LT(run.cpuSeconds, CpuLimit);
            EXPECT_LT(run.peakBytes, MemoryLimit) << "took " << (run.peakBytes >> 20) << " MiB";
        }
        if (file.reader != hostile::Reader::Png)
            continue;
        const QString path = writeFile(dir, file.name, file.bytes);
        for (const auto& [road, read] :
             {std::pair<const char*, std::function<std::string()>>{"file", [&] { return readFile(path); }},
              {"copied PNG data", [&] { return readData(QStringLiteral("image/png"), file.bytes); }},
              {"copied icon", [&] { return readData(QLatin1String(PictureMimeType), file.bytes); }}}) {
            SCOPED_TRACE(file.name + " as " + road);
            const bounded::Run run = bounded::run(read, TimeLimit);
            ASSERT_TRUE(run.finished) << "took longer than " << TimeLimit.count() << " s";
            EXPECT_LT(run.cpuSeconds, CpuLimit) << "used " << run.cpuSeconds << " s of processor time";
            EXPECT_EQ(run.result, file.expected);
            EXPECT_LT(run.peakBytes, MemoryLimit) << "took " << (run.peakBytes >> 20) << " MiB";
        }
    }
}

// A large picture costs one picture of memory while it comes in, however small its file: the
// PNG decoder writes straight into the picture's rows, and Qt's image of another format
// becomes the picture without a copy.
TEST(PictureReading, ALargePictureCostsOnePictureOfMemory)
{
    using namespace pngchunks;
    constexpr std::uint64_t Side = 8192;
    constexpr std::uint64_t OnePicture = Side * Side * 4;
    constexpr std::uint64_t MemoryLimit = OnePicture + (64ull << 20);
    // Inflating half a gigabyte takes seconds on a slow machine under the sanitizers; the bound
    // only catches a read that runs away.
    constexpr double CpuLimit = 30.0;
    const struct {
        const char* name;
        Bytes bytes;
    } pictures[] = {
        // 66 KB of palette indexes, all zero: one blue picture.
        {"palette.png", join({signature(), header(Side, Side, 8, 3), chunk("PLTE", {0, 0, 255}),
                              chunk("IDAT", zlibZeros(Side * (1 + Side))), chunk("IEND", {})})},
        // 16 bits a channel with alpha: half a gigabyte of rows in 520 KB.
        {"rgba16.png", join({signature(), header(Side, Side, 16, 6), chunk("IDAT", zlibZeros(Side * (1 + Side * 8))),
                             chunk("IEND", {})})},
        {"frame.gif", gifClaiming(Side)},
    };
    TempDir dir;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const QString path = writeFile(dir, picture.name, picture.bytes);
        const bounded::Run run = bounded::run([&] { return readFile(path); }, TimeLimit);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.result, "8192x8192");
        EXPECT_LT(run.cpuSeconds, CpuLimit);
        EXPECT_LT(run.peakBytes, MemoryLimit) << "took " << (run.peakBytes >> 20) << " MiB";
    }
}

QByteArray encodedWithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// One sentence for each way a picture can fail to come in, naming what was read.
TEST(PictureReading, EveryRefusalSaysWhyNamingTheSource)
{
    using namespace pngchunks;
    const QString name = QStringLiteral("\u201Cx\u201D");
    const auto unreadable = [&](const char* kind, const QByteArray& format) {
        return QImageReader::supportedImageFormats().contains(format)
                   ? name + " is damaged or incomplete."
                   : name + " is " + kind + ", which Quillary cannot open.";
    };
    const Bytes good = png::encode(*pixelart::picture({"r#", ".b"}));
    Bytes broken = good;
    broken[broken.size() - 20] ^= 0xFF; // inside the image data
    const struct {
        const char* what;
        QByteArray bytes;
        PictureFileFailure failure;
        QString reason;
    } cases[] = {
        {"empty", QByteArray(), PictureFileFailure::File, name + " is empty."},
        {"text", QByteArray("plain words, no picture"), PictureFileFailure::NotPicture, name + " is not a picture."},
        {"a PNG too large", asQBytes(join({signature(), header(9000, 1, 8, 0)})), PictureFileFailure::Picture,
         name + " is larger than 8192 x 8192 pixels."},
        {"a GIF too large", asQBytes(gifClaiming(9000)), PictureFileFailure::Picture,
         name + " is larger than 8192 x 8192 pixels."},
        {"a damaged PNG", asQBytes(broken), PictureFileFailure::Picture, name + " is damaged or incomplete."},
        {"a damaged JPEG", encodedWithQt(QImage(8, 8, QImage::Format_RGB32), "JPG").left(40),
         PictureFileFailure::Picture, name + " is damaged or incomplete."},
        {"ICNS", QByteArray("icns\0\0\0\x08", 8), PictureFileFailure::Picture,
         unreadable("an ICNS icon file", "icns")},
        {"TIFF", QByteArray("II*\0\x08\0\0\0", 8), PictureFileFailure::Picture, unreadable("a TIFF picture", "tiff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        PictureFileFailure failure = PictureFileFailure::None;
        EXPECT_EQ(readPicture(c.bytes, name, "png", Transparency::Mask, &reason, &failure), nullptr);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(reason, c.reason);
    }
}

// An ICO file shows its first image: one stored as PNG through the program's own decoder, one
// stored as a bitmap through Qt's reader.
TEST(PictureReading, AnIconFileShowsItsFirstImage)
{
    // A directory of one entry whose image follows it.
    const auto ico = [](std::uint8_t side, const QByteArray& image) {
        QByteArray out("\0\0\1\0\1\0", 6);
        const auto size = static_cast<std::uint32_t>(image.size());
        const char entry[16] = {static_cast<char>(side), static_cast<char>(side), 0, 0, 1, 0, 32, 0,
                                static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                                static_cast<char>(size >> 24), 22, 0, 0, 0};
        return out + QByteArray(entry, 16) + image;
    };
    const QByteArray pngImage = asQBytes(png::encode(*pixelart::picture({"r#", ".b"})));
    const PicturePtr fromPng = readPicture(ico(2, pngImage), "x", "ico", Transparency::Mask);
    ASSERT_NE(fromPng, nullptr);
    EXPECT_EQ(pixelart::art(*fromPng), pixelart::art(*pixelart::picture({"r#", ".b"})));

    QImage bitmap(4, 4, QImage::Format_ARGB32);
    bitmap.fill(qRgba(0, 0, 255, 255));
    const PicturePtr fromBitmap = readPicture(encodedWithQt(bitmap, "ICO"), "x", "ico", Transparency::Mask);
    ASSERT_NE(fromBitmap, nullptr);
    EXPECT_EQ(fromBitmap->width(), 4);
    EXPECT_EQ(fromBitmap->pixel(3, 3), 0x0000FFu);

    QString reason;
    EXPECT_EQ(readPicture(ico(2, pngImage).left(30), "\u201Cx\u201D", "ico", Transparency::Mask, &reason), nullptr);
    EXPECT_EQ(reason, "\u201Cx\u201D is damaged or incomplete.");
}

// Data of the program's own copy of an icon is taken before PNG data, and PNG data before
// any other image; an image held as it is comes last, and one too large says so as a file does.
TEST(PictureReading, CopiedDataIsTakenInTheProgramsOwnFormatFirst)
{
    const auto png = [](const char* art) { return asQBytes(png::encode(*pixelart::picture({art}))); };
    const QImage held = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }();
    QMimeData all;
    all.setImageData(held);
    all.setData(QStringLiteral("image/bmp"), encodedWithQt(held, "BMP"));
    all.setData(QStringLiteral("image/png"), png("b"));
    all.setData(QLatin1String(PictureMimeType), png("r"));
    QMimeData others;
    others.setData(QStringLiteral("image/bmp"), encodedWithQt(held, "BMP"));
    others.setData(QStringLiteral("image/png"), png("b"));
    QMimeData bmp;
    bmp.setData(QStringLiteral("image/bmp"), encodedWithQt(held, "BMP"));
    QMimeData image;
    image.setImageData(held);
    for (const auto& [data, colour] : {std::pair{&all, 0xFF0000u}, {&others, 0x0000FFu}, {&bmp, 0x00FF00u},
                                       {&image, 0x00FF00u}}) {
        ASSERT_TRUE(hasPicture(data));
        const PicturePtr picture = pictureFromData(data);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixel(0, 0), colour);
    }

    QMimeData large;
    large.setImageData(QImage(8193, 1, QImage::Format_RGB32));
    QString reason;
    PictureFileFailure failure = PictureFileFailure::None;
    EXPECT_EQ(pictureFromData(&large, &reason, &failure), nullptr);
    EXPECT_EQ(failure, PictureFileFailure::Picture);
    EXPECT_EQ(reason, "The picture is larger than 8192 x 8192 pixels.");

    QMimeData text;
    text.setText("words");
    EXPECT_FALSE(hasPicture(&text));
    EXPECT_EQ(pictureFromData(&text, &reason, &failure), nullptr);
    EXPECT_EQ(failure, PictureFileFailure::NotPicture);
}

} // namespace
