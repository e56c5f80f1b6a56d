// The one reader of pictures from outside the program (platform/gui/PictureFile.h), which the
// command line, Import, drops and Paste share: hostile and large pictures in child processes
// whose processor time and memory are bounded, the reasons it gives, and the order in which it
// takes the formats of dragged or copied data. No application object is made: reading needs
// none, and the children fork from a process that runs nothing else.
#include "platform/gui/PictureFile.h"
#include "files/iconObject.h"
#include "platform/pixels/PngCodec.h"
#include "support/BoundedRun.h"
#include "support/HostileFiles.h"
#include "support/JpegFiles.h"
#include "support/PictureFiles.h"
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
#include <map>

namespace {

using PngChunks::Bytes;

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
    return summary(openPictureFile(path, Transparency::OverWhite).valueOr(nullptr));
}

std::string readData(const QString& type, const Bytes& bytes)
{
    QMimeData data;
    data.setData(type, asQBytes(bytes));
    return summary(pictureFromData(&data, Transparency::OverWhite).valueOr(nullptr));
}

// A picture of 64 pixels a side in the format a file's name ends in (PNG for the icon files
// that the picture reader does not read): what the bounds of a hostile file of that format are
// measured from.
Bytes sixtyFourOf(const std::string& name)
{
    const std::string suffix = name.substr(name.rfind('.') + 1);
    if (suffix == "jpg")
        return JpegFiles::noise(64, 64);
    if (suffix == "gif")
        return PictureFiles::gif(64, 64, 64 * 64);
    if (suffix == "bmp")
        return PictureFiles::bmp(64, 64, 0xFF0000);
    if (suffix == "ppm")
        return PictureFiles::ppm(64, 64);
    if (suffix == "xpm")
        return PictureFiles::text(PictureFiles::xpm(64, 64));
    if (suffix == "xbm")
        return PictureFiles::text(PictureFiles::xbm(64, 64));
    if (suffix == "ico")
        return PictureFiles::ico({{64, PictureFiles::iconBitmap(64, 32, 0xFF0000)}});
    return Png::encode(*Picture::create(64, 64, 0xFF0000));
}

// The hostile files of the decoders' past faults, and those that other readers once took
// gigabytes or seconds for, through the reader as a file and as copied data: each costs less
// than a second of processor time and 60 MB beyond reading a 64-pixel picture of its format
// the same way. PNG data is also copied as the program's own copy of an icon.
TEST(PictureReading, EachHostilePictureIsRefusedOrReadQuicklyInLittleMemory)
{
    constexpr double CpuOver = 1.0 * Bounded::CpuScale;
    constexpr std::uint64_t MemoryOver = 60ull << 20;
    TempDir dir;
    std::map<std::string, Bounded::Run> baselines; // by format and road
    for (const Hostile::File& file : Hostile::files()) {
        if (file.reader == Hostile::Reader::Document)
            continue;
        const QString path = writeFile(dir, file.name, file.bytes);
        const std::string suffix = file.name.substr(file.name.rfind('.'));
        const QString sixtyFour = writeFile(dir, "sixty-four" + suffix, sixtyFourOf(file.name));
        const QString type = QString::fromStdString(file.mimeType.empty() ? "image/png" : file.mimeType);
        const Bytes sixtyFourBytes = sixtyFourOf(file.name);
        struct Road {
            std::string name;
            std::function<std::string()> read, readSixtyFour;
        };
        std::vector<Road> roads{{"file", [&] { return readFile(path); }, [&] { return readFile(sixtyFour); }}};
        if (file.reader != Hostile::Reader::IconFile)
            roads.push_back({"copied " + type.toStdString(), [&] { return readData(type, file.bytes); },
                             [&] { return readData(type, sixtyFourBytes); }});
        if (file.reader == Hostile::Reader::Png)
            roads.push_back({"copied icon", [&] { return readData(QLatin1String(PictureMimeType), file.bytes); },
                             [&] { return readData(QLatin1String(PictureMimeType), sixtyFourBytes); }});
        for (const Road& road : roads) {
            SCOPED_TRACE(file.name + " as " + road.name);
            Bounded::Run& baseline = baselines[suffix + " " + road.name];
            if (!baseline.finished) {
                baseline = Bounded::run(road.readSixtyFour, TimeLimit);
                ASSERT_TRUE(baseline.finished);
            }
            const Bounded::Run run = Bounded::run(road.read, TimeLimit);
            ASSERT_TRUE(run.finished) << "took longer than " << TimeLimit.count() << " s";
            EXPECT_LT(run.cpuSeconds, baseline.cpuSeconds + CpuOver)
                << "used " << run.cpuSeconds << " s of processor time";
            EXPECT_LT(run.peakBytes, baseline.peakBytes + MemoryOver) << "took " << (run.peakBytes >> 20) << " MiB";
            if (file.reader != Hostile::Reader::IconFile) {
                EXPECT_EQ(run.result, file.expected);
            }
        }
    }
}

// A large picture costs one picture of memory while it comes in, however small its file: the
// decoders write straight into the picture's rows, and Qt's image of another format becomes
// the picture without a copy. A JPEG of several scans needs its coefficients too, two bytes a
// sample, as many as its header declares: with the chroma at full resolution or in CMYK, more
// than a picture's worth, and such an image opens.
TEST(PictureReading, ALargePictureCostsOnePictureOfMemory)
{
    using namespace PngChunks;
    constexpr std::uint64_t Side = 8192;
    constexpr std::uint64_t OnePicture = Side * Side * 4;
    constexpr std::uint64_t Slack = 64ull << 20;
    // Inflating half a gigabyte takes seconds on a slow machine under the sanitizers; the bound
    // only catches a read that runs away.
    constexpr double CpuLimit = 30.0;
    const struct {
        const char* name;
        Bytes bytes;
        std::string result;
        std::uint64_t memoryLimit;
    } pictures[] = {
        // 66 KB of palette indexes, all zero: one blue picture.
        {"palette.png",
         join({signature(), header(Side, Side, 8, 3), chunk("PLTE", {0, 0, 255}),
               chunk("IDAT", zlibZeros(Side * (1 + Side))), chunk("IEND", {})}),
         "8192x8192", OnePicture + Slack},
        // 16 bits a channel with alpha: half a gigabyte of rows in 520 KB.
        {"rgba16.png",
         join({signature(), header(Side, Side, 16, 6), chunk("IDAT", zlibZeros(Side * (1 + Side * 8))),
               chunk("IEND", {})}),
         "8192x8192", OnePicture + Slack},
        // One colour in 46 KB of LZW data.
        {"frame.gif", PictureFiles::gifOfOneColour(Side, Side), "8192x8192", OnePicture + Slack},
        {"baseline.jpg", JpegFiles::flat(Side, Side, 0x808080), "8192x8192", OnePicture + Slack},
        // The chroma at half resolution: coefficients of three quarters of a picture.
        {"progressive.jpg", JpegFiles::flat(Side, Side, 0x808080, {.progressive = true}), "8192x8192",
         2 * OnePicture + Slack},
        // The chroma at full resolution: coefficients of one picture and a half.
        {"progressive-full-chroma.jpg",
         JpegFiles::flat(6000, 6000, 0x808080, {.progressive = true, .subsampled = false}), "6000x6000",
         6000ull * 6000 * (4 + 3 * 2) + Slack},
        // CMYK, four samples a pixel: coefficients of two pictures.
        {"progressive-cmyk.jpg",
         JpegFiles::flat(4500, 4500, 0x808080, {.progressive = true, .colours = JpegFiles::Colours::Cmyk}), "4500x4500",
         4500ull * 4500 * (4 + 4 * 2) + Slack},
    };
    TempDir dir;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const QString path = writeFile(dir, picture.name, picture.bytes);
        const Bounded::Run run = Bounded::run([&] { return readFile(path); }, TimeLimit);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.result, picture.result);
        EXPECT_LT(run.cpuSeconds, CpuLimit);
        EXPECT_LT(run.peakBytes, picture.memoryLimit) << "took " << (run.peakBytes >> 20) << " MiB";
    }
}

// A large picture of a format that Qt's readers decode is read once, by them from the file
// itself after its header is checked: an 8192 px bitmap stored as it is costs its picture, and
// no copy of its 192 MB beside it.
TEST(PictureReading, ALargeBitmapIsReadFromItsFileOnce)
{
    constexpr std::int32_t Side = 8192;
    constexpr std::uint64_t OnePicture = std::uint64_t{Side} * Side * 4;
    constexpr std::uint64_t Slack = 64ull << 20;
    TempDir dir;
    const std::string path = (dir.path / "large.bmp").string();
    {
        // Written a row at a time: its header, then rows of 24-bit pixels, which need no padding.
        Bytes header = PictureFiles::bmpFile(Side, Side, 24, 0, {}, {});
        const std::uint32_t pixelBytes = std::uint32_t{Side} * 3 * Side;
        const auto put = [&](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        put(2, static_cast<std::uint32_t>(header.size()) + pixelBytes);
        put(34, pixelBytes);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        const Bytes row = PictureFiles::rows24(Side, 1, 0x336699);
        for (std::int32_t y = 0; y < Side; ++y)
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        ASSERT_TRUE(out.good());
    }
    const Bounded::Run run = Bounded::run([&] { return readFile(QString::fromStdString(path)); }, TimeLimit);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "8192x8192");
    EXPECT_LT(run.peakBytes, OnePicture + Slack) << "took " << (run.peakBytes >> 20) << " MiB";
}

// Bytes of a signature the program does not know are no picture, refused before any reader of
// Qt's sees them, however large a picture they declare: an 812-byte "GIF89b" declaring 8192 x
// 4000 costs no more than reading a 64-pixel GIF, also once a bitmap has been read (whose
// reading once raised Qt's allocation limit for every read after it). A read leaves the limit
// as it found it.
TEST(PictureReading, BytesOfNoKnownSignatureAreRefusedBeforeAnyReaderSeesThem)
{
    constexpr std::uint64_t MemoryOver = 60ull << 20;
    TempDir dir;
    Bytes gif89b = PictureFiles::gif(8192, 4000, 1377);
    gif89b[5] = 'b';
    ASSERT_EQ(gif89b.size(), 812u);
    const QString unknown = writeFile(dir, "unknown.gif", gif89b);
    const QString sixtyFour = writeFile(dir, "sixty-four.gif", PictureFiles::gif(64, 64, 64 * 64));
    const QString bitmap = writeFile(dir, "bitmap.bmp", PictureFiles::bmp(64, 64, 0xFF0000));
    for (const bool bitmapFirst : {false, true}) {
        SCOPED_TRACE(bitmapFirst ? "after a bitmap" : "first");
        const auto reading = [&](const QString& path) {
            return [&, path] { return (bitmapFirst ? readFile(bitmap) + " " : std::string()) + readFile(path); };
        };
        const Bounded::Run baseline = Bounded::run(reading(sixtyFour), TimeLimit);
        const Bounded::Run run = Bounded::run(reading(unknown), TimeLimit);
        ASSERT_TRUE(baseline.finished && run.finished);
        EXPECT_EQ(run.result, bitmapFirst ? "64x64 refused" : "refused");
        EXPECT_LT(run.peakBytes, baseline.peakBytes + MemoryOver) << "took " << (run.peakBytes >> 20) << " MiB";
    }
    const auto why = openPictureFile(unknown);
    ASSERT_FALSE(why);
    EXPECT_EQ(why.why().failure, PictureFileFailure::NotPicture);
    const int limit = QImageReader::allocationLimit();
    EXPECT_EQ(readFile(bitmap), "64x64");
    EXPECT_EQ(readFile(sixtyFour), "64x64");
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
}

// A file larger than the start that tells its format is checked as a whole all the same,
// whether its header and size tell the verdict (a bitmap stored as it is, a pixel map) or its
// data must be read (run lengths, GIF codes, X bitmap bytes): whole, it is read; cut short,
// it is refused as damaged.
TEST(PictureReading, AFileLargerThanItsStartIsCheckedWhole)
{
    using PictureFiles::cut;
    const Bytes bitmap = PictureFiles::bmp(200, 200, 0xFF0000);
    const Bytes runLengths = PictureFiles::bmpFile(300, 200, 8, 1, {0, 0x00FF00}, [] {
        Bytes data;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x)
                data.insert(data.end(), {1, 1});
            data.insert(data.end(), {0, 0});
        }
        data.insert(data.end(), {0, 1});
        return data;
    }());
    const Bytes gif = PictureFiles::gif(400, 400, 400 * 400);
    const Bytes pixmap = PictureFiles::ppm(200, 200);
    const Bytes xbm = PictureFiles::text(PictureFiles::xbm(600, 600));
    const struct {
        const char* name;
        Bytes bytes;
        std::string result;
    } files[] = {
        {"bitmap.bmp", bitmap, "200x200"},
        {"bitmap-cut.bmp", cut(bitmap, bitmap.size() - 2), "refused"},
        {"run-lengths.bmp", runLengths, "300x200"},
        {"run-lengths-ended-early.bmp",
         [&] {
             Bytes b = cut(runLengths, runLengths.size() - 1000);
             b.insert(b.end(), {0, 1});
             return b;
         }(),
         "refused"},
        {"frame.gif", gif, "400x400"},
        {"frame-cut.gif", cut(gif, gif.size() - 1000), "refused"},
        {"pixmap.ppm", pixmap, "200x200"},
        {"pixmap-cut.ppm", cut(pixmap, pixmap.size() - 1), "refused"},
        {"bits.xbm", xbm, "600x600"},
        {"bits-cut.xbm", cut(xbm, xbm.size() - 1000), "refused"},
    };
    TempDir dir;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_GT(file.bytes.size(), 64u * 1024);
        EXPECT_EQ(readFile(writeFile(dir, file.name, file.bytes)), file.result);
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

// One sentence for each way a picture can fail to come in, naming what was read: in every
// format a file cut short, or one whose data cannot fill its size, is damaged, and one that
// declares more than the largest picture says so.
TEST(PictureReading, EveryRefusalSaysWhyNamingTheSource)
{
    using namespace PngChunks;
    using PictureFiles::cut;
    using PictureFiles::text;
    const QString name = QStringLiteral("\u201Cx\u201D");
    const QString damaged = name + " is damaged or incomplete.";
    const QString large = name + " is larger than 8192 x 8192 pixels.";
    const auto unreadable = [&](const char* kind, const QByteArray& format) {
        return QImageReader::supportedImageFormats().contains(format)
                   ? damaged
                   : name + " is " + kind + ", which Quillary cannot open.";
    };
    const Bytes good = Png::encode(*PixelArt::picture({"r#", ".b"}));
    Bytes broken = good;
    broken[broken.size() - 20] ^= 0xFF; // inside the image data
    const Bytes jpeg = JpegFiles::noise(64, 64);
    const Bytes bmp = PictureFiles::bmp(30, 20, 0xFF0000);
    const Bytes gif = PictureFiles::gif(20, 10, 200);
    const std::string xpm = PictureFiles::xpm(20, 10);
    const Bytes icon = PictureFiles::ico(
        {{16, PictureFiles::iconBitmap(16, 8, 0)}, {32, PictureFiles::iconBitmap(32, 32, 0)}});
    const struct {
        const char* what;
        Bytes bytes;
        PictureFileFailure failure;
        QString reason;
    } cases[] = {
        {"empty", {}, PictureFileFailure::File, name + " is empty."},
        {"text", text("plain words, no picture"), PictureFileFailure::NotPicture, name + " is not a picture."},
        {"PNG, too large", join({signature(), header(9000, 1, 8, 0)}), PictureFileFailure::Picture, large},
        {"PNG, damaged", broken, PictureFileFailure::Picture, damaged},
        {"JPEG, too large", JpegFiles::declaring(jpeg, 0xC0, 9000, 64), PictureFileFailure::Picture, large},
        {"JPEG, cut short", cut(jpeg, jpeg.size() / 2), PictureFileFailure::Picture, damaged},
        {"JPEG, cut in its header", cut(jpeg, 40), PictureFileFailure::Picture, damaged},
        {"GIF, too large", PictureFiles::gif(10, 10, 100, 9000, 9000), PictureFileFailure::Picture, large},
        {"GIF, cut short", cut(gif, gif.size() / 2), PictureFileFailure::Picture, damaged},
        {"GIF, a frame of one pixel", PictureFiles::gif(8192, 8192, 1), PictureFileFailure::Picture, damaged},
        {"BMP, too large", PictureFiles::bmpFile(100000, 100000, 24, 0, {}, PictureFiles::rows24(4, 1, 0)),
         PictureFileFailure::Picture, large},
        {"BMP, a height of -2^31", PictureFiles::bmpFile(16, INT32_MIN, 24, 0, {}, PictureFiles::rows24(16, 1, 0)),
         PictureFileFailure::Picture, large},
        {"BMP, cut short", cut(bmp, bmp.size() - 10), PictureFileFailure::Picture, damaged},
        {"BMP, run lengths ended at once", PictureFiles::bmpFile(64, 64, 8, 1, std::vector<Color>(256, 0), {0, 1}),
         PictureFileFailure::Picture, damaged},
        {"BMP, top-down run lengths ended at once",
         PictureFiles::bmpFile(64, -64, 8, 1, std::vector<Color>(256, 0), {0, 1}), PictureFileFailure::Picture,
         damaged},
        {"GIF, a frame of no pixels", PictureFiles::gif(0, 0, 0, 64, 64), PictureFileFailure::Picture, damaged},
        {"PPM, too large", text("P6 100000 100000 255\n"), PictureFileFailure::Picture, large},
        {"PPM, cut short", cut(PictureFiles::ppm(8, 8), 100), PictureFileFailure::Picture, damaged},
        // Data enough for its size, which Qt's reader then finds broken.
        {"PGM as text, a sample no number", text("P2 2 2 255\n0 1 2 x"), PictureFileFailure::Picture, damaged},
        {"XPM, too large", text("/* XPM */\nstatic char *p[] = {\n\"100000 100000 1 1\",\n"),
         PictureFileFailure::Picture, large},
        {"XPM, its last row cut", text(xpm.substr(0, xpm.size() - 12)), PictureFileFailure::Picture, damaged},
        {"XBM, no data", text("#define x_width 8\n#define x_height 8\n"), PictureFileFailure::Picture, damaged},
        {"XBM, a byte short", text(PictureFiles::xbm(16, 4, 7)), PictureFileFailure::Picture, damaged},
        {"ICO, its directory cut", cut(icon, 6 + 16 + 8), PictureFileFailure::Picture, damaged},
        {"ICO, its only image cut", cut(PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 8, 0)}}), 100),
         PictureFileFailure::Picture, damaged},
        {"ICO, its best image too large",
         PictureFiles::ico({{0,
                             [] {
                                 // 16385 wide, its one row whole.
                                 Bytes bitmap = PictureFiles::declaringSize(PictureFiles::iconBitmap(1, 32, 0, false),
                                                                            16385, 2);
                                 bitmap.resize(40 + 16385 * 4);
                                 return bitmap;
                             }()}}),
         PictureFileFailure::Picture, large},
        {"GIF89b, a signature of no GIF",
         [&] {
             Bytes b = gif;
             b[5] = 'b';
             return b;
         }(),
         PictureFileFailure::NotPicture, name + " is not a picture."},
        {"GIF88a",
         [&] {
             Bytes b = gif;
             b[4] = '8';
             return b;
         }(),
         PictureFileFailure::NotPicture, name + " is not a picture."},
        {"BMP, JPEG inside", PictureFiles::bmpFile(4, 4, 24, 4, {}, Bytes(64, 0)), PictureFileFailure::Picture,
         name + " is a BMP picture, which Quillary cannot open."},
        {"X10 bitmap", text("#define x_width 16\n#define x_height 1\nstatic unsigned short x_bits[] = { 0xffff };\n"),
         PictureFileFailure::Picture, name + " is an X10 bitmap, which Quillary cannot open."},
        {"TGA", text(std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0", 18) + "abcdef"), PictureFileFailure::Picture,
         unreadable("a TGA picture", "tga")},
        {"ICNS", text(std::string("icns\0\0\0\x08", 8)), PictureFileFailure::Picture,
         unreadable("an ICNS icon file", "icns")},
        {"TIFF", text(std::string("II*\0\x08\0\0\0", 8)), PictureFileFailure::Picture,
         unreadable("a TIFF picture", "tiff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = readPicture(asQBytes(c.bytes), name, Transparency::Mask);
        ASSERT_FALSE(picture);
        EXPECT_EQ(picture.why().failure, c.failure);
        EXPECT_EQ(picture.why().reason, c.reason);
    }
}

// Whole pictures of each format come in with their colours.
TEST(PictureReading, EachFormatIsRead)
{
    const struct {
        const char* what;
        Bytes bytes;
        int width;
        Color colour;
    } cases[] = {
        {"JPEG", JpegFiles::flat(24, 16, 0xFF0000), 24, 0xFF0000},
        {"GIF", PictureFiles::gif(20, 10, 200), 20, 0xFF0000},
        {"BMP", PictureFiles::bmp(30, 20, 0x0000FF), 30, 0x0000FF},
        {"BMP, run lengths", PictureFiles::bmpFile(300, 4, 8, 1, {0, 0x00FF00}, PictureFiles::runLengthRows(300, 4)),
         300, 0x00FF00},
        {"BMP, run lengths from the top row down",
         PictureFiles::bmpFile(300, -4, 8, 1, {0, 0x00FF00}, PictureFiles::runLengthRows(300, 4)), 300, 0x00FF00},
        {"GIF, a frame at an offset on a larger screen",
         [] {
             Bytes b = PictureFiles::gif(20, 10, 200, 30, 20);
             b[20] = 10; // the frame's left
             b[22] = 10; // and top
             return b;
         }(),
         30, 0xFF0000},
        {"PPM", PictureFiles::ppm(8, 4, 0x80), 8, 0x808080},
        {"XPM", PictureFiles::text(PictureFiles::xpm(20, 10)), 20, 0xFF0000},
        {"XBM", PictureFiles::text(PictureFiles::xbm(9, 2)), 9, 0x000000},
        // The digits of a plain bitmap run together, as netpbm writes them and Qt's reader does
        // not read them.
        {"PBM as text, its digits together", PictureFiles::text("P1\n4 2\n0110\n1001\n"), 4, 0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readPicture(asQBytes(c.bytes), "x", Transparency::Mask);
        ASSERT_TRUE(read) << read.why().reason.toStdString();
        const PicturePtr& picture = *read;
        EXPECT_EQ(picture->width(), c.width);
        const Color pixel = picture->pixel(c.width - 1, picture->height() - 1);
        EXPECT_LE(std::abs(colorRed(pixel) - colorRed(c.colour)) + std::abs(colorGreen(pixel) - colorGreen(c.colour)) +
                      std::abs(colorBlue(pixel) - colorBlue(c.colour)),
                  12)
            << std::hex << pixel;
    }
}

// An icon file shows its largest image, of equal sizes the one with the most colours, at the size
// its own header gives: one stored as PNG or as a bitmap, both through the program's own
// decoders. The program's own ICO, which holds 16 pixels first, gives its 256-pixel image.
TEST(PictureReading, AnIconFileShowsItsBestImage)
{
    iconObject own;
    own.FileFormat = iconObject::FormatICO;
    const std::pair<PicturePtr iconObject::*, std::int32_t> sizes[] = {
        {&iconObject::small, 16}, {&iconObject::WindowsToolBar, 24}, {&iconObject::Large, 32},
        {&iconObject::Huge, 48},  {&iconObject::Thumbnail, 128},     {&iconObject::ResolutionIndependant, 256}};
    for (const auto& [property, side] : sizes)
        own.*property = Picture::create(side, side, side == 256 ? 0x0000FF : 0xFF0000);
    const Bytes ownIco = own.icoData();

    const Bytes pngImage = Png::encode(*PixelArt::picture({"r#", ".b"}));
    const struct {
        const char* what;
        Bytes file;
        int width;
        Color colour; // at the bottom right
    } cases[] = {
        {"the program's own", ownIco, 256, 0x0000FF},
        {"bitmaps, the largest second",
         PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 8, 0xFF0000)},
                            {48, PictureFiles::iconBitmap(48, 4, 0x00FF00)},
                            {32, PictureFiles::iconBitmap(32, 32, 0x0000FF)}}),
         48, 0x00FF00},
        {"a PNG before the largest, a bitmap",
         PictureFiles::ico({{2, pngImage}, {48, PictureFiles::iconBitmap(48, 8, 0x00FF00)}}), 48, 0x00FF00},
        {"bitmaps of one size, the deepest last",
         PictureFiles::ico(
             {{32, PictureFiles::iconBitmap(32, 4, 0xFF0000)}, {32, PictureFiles::iconBitmap(32, 32, 0x0000FF)}}),
         32, 0x0000FF},
        {"a 32-bit bitmap without its AND bitmap",
         PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 32, 0x0000FF, false)}}), 16, 0x0000FF},
        {"a cursor", PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 8, 0xFF0000)}}, 2), 16, 0xFF0000},
        // A directory entry that misstates its image's size: the image comes at its own.
        {"an entry saying 16 of a bitmap of 48", PictureFiles::ico({{16, PictureFiles::iconBitmap(48, 8, 0x00FF00)}}),
         48, 0x00FF00},
        {"an entry saying 16 of a 32-bit bitmap of 48",
         PictureFiles::ico({{16, PictureFiles::iconBitmap(48, 32, 0x00FF00)}}), 48, 0x00FF00},
        {"an entry saying 48 of a bitmap of 16", PictureFiles::ico({{48, PictureFiles::iconBitmap(16, 8, 0x00FF00)}}),
         16, 0x00FF00},
        {"an entry saying 256 of a bitmap of 48", PictureFiles::ico({{0, PictureFiles::iconBitmap(48, 8, 0x00FF00)}}),
         48, 0x00FF00},
        {"a cursor's entry saying 16 of a bitmap of 32",
         PictureFiles::ico({{16, PictureFiles::iconBitmap(32, 8, 0xFF0000)}}, 2), 32, 0xFF0000},
        // A file cut short in its largest image gives the largest whole one, as other readers do.
        {"cut in its largest image",
         [] {
             const Bytes file = PictureFiles::ico(
                 {{16, PictureFiles::iconBitmap(16, 8, 0xFF0000)}, {32, PictureFiles::iconBitmap(32, 32, 0x0000FF)}});
             return PictureFiles::cut(file, file.size() - 1);
         }(),
         16, 0xFF0000},
        {"a PNG", PictureFiles::ico({{2, pngImage}}), 2, 0x0000FF},
        // Passed over as an image outside the file is.
        {"its largest image's header declaring 8000 x 8000, which its bytes cannot fill",
         PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 24, 0xFF0000)},
                            {0, PictureFiles::declaringSize(PictureFiles::iconBitmap(1, 32, 0), 8000, 16000)}}),
         16, 0xFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readPicture(asQBytes(c.file), "x", Transparency::Mask);
        ASSERT_TRUE(read) << read.why().reason.toStdString();
        const PicturePtr& picture = *read;
        EXPECT_EQ(picture->width(), c.width);
        EXPECT_EQ(picture->height(), c.width);
        EXPECT_EQ(picture->pixel(c.width - 1, c.width - 1), c.colour);
    }
}

// Data of the program's own copy of an icon is taken before PNG data, and PNG data before
// any other image; an image held as it is comes last, and one too large says so as a file does.
TEST(PictureReading, CopiedDataIsTakenInTheProgramsOwnFormatFirst)
{
    const auto png = [](const char* art) { return asQBytes(Png::encode(*PixelArt::picture({art}))); };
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
    for (const auto& [data, colour] :
         {std::pair{&all, 0xFF0000u}, {&others, 0x0000FFu}, {&bmp, 0x00FF00u}, {&image, 0x00FF00u}}) {
        ASSERT_TRUE(hasPicture(data));
        const PicturePtr picture = pictureFromData(data).valueOr(nullptr);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixel(0, 0), colour);
    }

    QMimeData large;
    large.setImageData(QImage(8193, 1, QImage::Format_RGB32));
    const auto fromLarge = pictureFromData(&large);
    ASSERT_FALSE(fromLarge);
    EXPECT_EQ(fromLarge.why().failure, PictureFileFailure::Picture);
    EXPECT_EQ(fromLarge.why().reason, "The picture is larger than 8192 x 8192 pixels.");

    // Under the program's own type only its own PNG: a GIF there is damaged, and is not passed
    // over for the PNG data beside it.
    QMimeData gif;
    gif.setData(QLatin1String(PictureMimeType), asQBytes(PictureFiles::gif(2, 2, 4)));
    gif.setData(QStringLiteral("image/png"), png("b"));
    const auto fromGif = pictureFromData(&gif);
    ASSERT_FALSE(fromGif);
    EXPECT_EQ(fromGif.why().failure, PictureFileFailure::Picture);
    EXPECT_EQ(fromGif.why().reason, "The picture is damaged or incomplete.");

    QMimeData text;
    text.setText("words");
    EXPECT_FALSE(hasPicture(&text));
    const auto fromText = pictureFromData(&text);
    ASSERT_FALSE(fromText);
    EXPECT_EQ(fromText.why().failure, PictureFileFailure::NotPicture);
}

} // namespace
