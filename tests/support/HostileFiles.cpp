#include "HostileFiles.h"

#include "support/JpegFiles.h"
#include "support/PictureFiles.h"

#include "files/FileFormatData.h"
#include "files/QuillaryFile.h"
#include "imaging/IconSizes.h"

namespace Hostile {
namespace {

using namespace PngChunks;

constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
constexpr std::uint32_t TwoGiB = 0x7FFFFFF0u; // near the largest length a chunk may declare

void putLE16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putLE32(Bytes& out, std::uint32_t value)
{
    putLE16(out, value & 0xFFFF);
    putLE16(out, value >> 16);
}

std::string record(const char* name, std::int32_t id, const Bytes& data)
{
    FileFormatData block(name, id, 0);
    block.setData(std::string(data.begin(), data.end()));
    return block.encodeData();
}

Bytes document(const std::vector<std::pair<std::int32_t, Bytes>>& images)
{
    std::string out = record("string", 1, Bytes{'1', '.', '0'});
    for (const auto& [size, png] : images)
        out += record("image", size, png);
    return Bytes(out.begin(), out.end());
}

// An ICO file of count directory entries of a width x width picture, all holding the same
// image bytes.
Bytes icoSharingOneImage(std::uint32_t width, const Bytes& image, std::uint32_t count)
{
    Bytes out;
    putLE16(out, 0);
    putLE16(out, 1);
    putLE16(out, count);
    const std::uint32_t offset = 6 + 16 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(width));
        out.push_back(static_cast<std::uint8_t>(width));
        out.push_back(0);
        out.push_back(0);
        putLE16(out, 1);
        putLE16(out, 32);
        putLE32(out, static_cast<std::uint32_t>(image.size()));
        putLE32(out, offset);
    }
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

Bytes icnsElement(const char* code, const Bytes& data)
{
    Bytes out = {static_cast<std::uint8_t>(code[0]), static_cast<std::uint8_t>(code[1]),
                 static_cast<std::uint8_t>(code[2]), static_cast<std::uint8_t>(code[3])};
    putBE32(out, static_cast<std::uint32_t>(data.size() + 8));
    out.insert(out.end(), data.begin(), data.end());
    Bytes file = {'i', 'c', 'n', 's'};
    putBE32(file, static_cast<std::uint32_t>(out.size() + 8));
    file.insert(file.end(), out.begin(), out.end());
    return file;
}

// A PNG whose image header is followed at once by a chunk that declares about 2 GiB.
Bytes pngDeclaring(const char* type, std::uint32_t side)
{
    return join({signature(), header(side, side, 8, 2), declaring(type, TwoGiB)});
}

// A black picture of side x side RGB pixels whose compressed rows go on to give `tail` more
// zero bytes.
Bytes pngWithZerosAfterItsRows(std::uint32_t side, std::uint64_t tail, bool interlaced)
{
    return join({signature(), header(side, side, 8, 2, interlaced), chunk("IDAT", zlibZeros(tail)), chunk("IEND", {})});
}

// A black 16 x 16 RGB picture with `count` zTXt chunks before its image data, each holding
// text that inflates to `bytes` bytes.
Bytes pngWithCompressedText(std::uint32_t count, std::uint64_t bytes)
{
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0}; // the keyword, then deflate
    const Bytes zeros = zlibZeros(bytes);
    text.insert(text.end(), zeros.begin(), zeros.end());
    const Bytes one = chunk("zTXt", text);
    Bytes out = join({signature(), header(16, 16, 8, 2)});
    for (std::uint32_t i = 0; i < count; ++i)
        out.insert(out.end(), one.begin(), one.end());
    const Bytes rest = join({chunk("IDAT", zlibZeros(16 * (1 + 16 * 3))), chunk("IEND", {})});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

const std::string NoPictures = "read: -; unreadable: 512 256 128 48 32 24 16";
const std::string SomeIconsUnread = "read: -; error: Some icons in this file could not be read.";

} // namespace

const char* folderName(Reader reader)
{
    switch (reader) {
    case Reader::Png:
        return "png";
    case Reader::Document:
        return "document";
    case Reader::IconFile:
        return "icon_reader";
    case Reader::Jpeg:
        return "jpeg";
    case Reader::IconImage:
        return "icon_image";
    case Reader::Bitmap:
        return "bitmap";
    case Reader::PictureCheck:
        return "picture_check";
    }
    return "";
}

std::vector<File> files()
{
    std::vector<File> out;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL"})
        out.push_back(
            {std::string("png-") + type + "-declaring-2GiB.png", Reader::Png, pngDeclaring(type, 1), "refused"});
    // Found when the program read pictures through other readers: one took gigabytes and
    // seconds for the first, and inflated every text of the second.
    out.push_back({"png-16-square-then-tEXt-declaring-2GiB.png", Reader::Png, pngDeclaring("tEXt", 16), "refused"});
    out.push_back({"png-16-square-with-200-zTXt-chunks-of-20MiB.png", Reader::Png,
                   pngWithCompressedText(200, 20u << 20), "16x16"});

    const Bytes noData = join({signature(), header(8192, 8192, 8, 6), chunk("IDAT", {}), chunk("IEND", {})});
    out.push_back({"png-8192-square-without-image-data.png", Reader::Png, noData, "refused"});
    const Bytes littleData = join(
        {signature(), header(8192, 8192, 8, 6), chunk("IDAT", Bytes(16, 0)), chunk("IEND", {})});
    out.push_back({"png-8192-square-with-16-bytes-of-image-data.png", Reader::Png, littleData, "refused"});

    // Found by fuzzing: a header whose bit depth PNG does not define passed for one that needs
    // no image data at all.
    const Bytes noDepth = join(
        {signature(), header(8192, 8192, 0, 0x89), chunk("IDAT", Bytes(16, 0)), chunk("IEND", {})});
    out.push_back({"png-8192-square-with-bit-depth-0.png", Reader::Png, noDepth, "refused"});
    // Enough compressed data to fill 8192 x 8192 one-bit pixels, but no zlib stream at all.
    const Bytes broken = join(
        {signature(), header(8192, 8192, 1, 0), chunk("IDAT", Bytes(8192, 0)), chunk("IEND", {})});
    out.push_back({"png-8192-square-with-8KiB-of-broken-image-data.png", Reader::Png, broken, "refused"});

    out.push_back(
        {"png-16-square-then-4GiB-of-zeros.png", Reader::Png, pngWithZerosAfterItsRows(16, 4 * GiB, false), "16x16"});
    out.push_back({"png-16-square-interlaced-then-4GiB-of-zeros.png", Reader::Png,
                   pngWithZerosAfterItsRows(16, 4 * GiB, true), "16x16"});

    std::vector<std::pair<std::int32_t, Bytes>> declaring, huge;
    // A 1-bit picture of 8192 x 8192 pixels packs into 8 KB.
    const Bytes bilevel = join(
        {signature(), header(8192, 8192, 1, 0), chunk("IDAT", zlibZeros(8192ull * (1 + 8192 / 8))), chunk("IEND", {})});
    for (std::int32_t size : IconSizes) {
        declaring.emplace_back(size, pngDeclaring("tEXt", static_cast<std::uint32_t>(size)));
        huge.emplace_back(size, bilevel);
    }
    out.push_back(
        {"document-pictures-with-tEXt-declaring-2GiB.qlr", Reader::Document, document(declaring), NoPictures});
    out.push_back({"document-seven-8192-square-1-bit-pictures.qlr", Reader::Document, document(huge), NoPictures});

    // Found when pictures of other formats than PNG went to Qt's readers: each was taken as a
    // grey or blank picture of its whole declared size, at hundreds of megabytes and seconds.
    const JpegFiles::Bytes progressive = JpegFiles::flat(16, 16, 0x808080, {.progressive = true});
    out.push_back({"jpeg-progressive-8192-square-cut-after-its-scan-header.jpg", Reader::Jpeg,
                   JpegFiles::cutAfterScanHeader(JpegFiles::declaring(progressive, 0xC2, 8192, 8192)), "refused",
                   "image/jpeg"});
    out.push_back({"jpeg-baseline-8192-square-with-the-data-of-64-square.jpg", Reader::Jpeg,
                   JpegFiles::declaring(JpegFiles::noise(64, 64), 0xC0, 8192, 8192), "refused", "image/jpeg"});
    const JpegFiles::Bytes baseline = JpegFiles::noise(256, 256);
    out.push_back({"jpeg-baseline-256-square-cut-in-half.jpg", Reader::Jpeg,
                   Bytes(baseline.begin(), baseline.begin() + static_cast<std::ptrdiff_t>(baseline.size() / 2)),
                   "refused", "image/jpeg"});
    // Found when the strict checks met the other readers: arithmetic-coded data that runs out
    // is read on as zeros without a warning, and was taken, at a whole picture of made-up rows.
    const JpegFiles::Bytes arithmetic = JpegFiles::noise(256, 256, {.arithmetic = true});
    out.push_back({"jpeg-arithmetic-256-square-cut-in-half-its-end-marker-put-back.jpg", Reader::Jpeg,
                   [&] {
                       Bytes cut(arithmetic.begin(),
                                 arithmetic.begin() + static_cast<std::ptrdiff_t>(arithmetic.size() / 2));
                       cut.insert(cut.end(), {0xFF, 0xD9});
                       return cut;
                   }(),
                   "refused", "image/jpeg"});
    out.push_back({"jpeg-arithmetic-8192-square-with-the-data-of-64-square.jpg", Reader::Jpeg,
                   JpegFiles::declaring(JpegFiles::gradient(64, 64, {.arithmetic = true}), 0xC9, 8192, 8192), "refused",
                   "image/jpeg"});
    out.push_back({"gif-8192-square-frame-with-one-pixel.gif", Reader::PictureCheck, PictureFiles::gif(8192, 8192, 1),
                   "refused", "image/gif"});
    out.push_back({"bmp-8192-square-run-lengths-ended-at-once.bmp", Reader::Bitmap,
                   PictureFiles::bmpFile(8192, 8192, 8, 1, std::vector<Color>(256, 0), {0, 1}), "refused",
                   "image/bmp"});
    // Found when the strict checks met the other readers: run lengths were walked only from the
    // bottom row up, codes that define no pixel passed, and a frame of no pixels went
    // unchecked; each was taken at a whole picture of made-up pixels.
    for (const std::uint16_t bits : {8, 4})
        out.push_back({"bmp-8192-square-top-down-run-lengths-of-" + std::to_string(bits) + "-bits-ended-at-once.bmp",
                       Reader::Bitmap,
                       PictureFiles::bmpFile(8192, -8192, bits, bits == 8 ? 1 : 2,
                                             std::vector<Color>(std::size_t{1} << bits, 0), {0, 1}),
                       "refused", "image/bmp"});
    out.push_back({"bmp-8192-square-run-lengths-of-only-ends-of-lines.bmp", Reader::Bitmap,
                   [] {
                       Bytes data;
                       for (int y = 0; y < 8192; ++y)
                           data.insert(data.end(), {0, 0});
                       data.insert(data.end(), {0, 1});
                       return PictureFiles::bmpFile(8192, 8192, 8, 1, std::vector<Color>(256, 0), data);
                   }(),
                   "refused", "image/bmp"});
    // Found when the reader met other readers' test files: a signature the program did not know
    // went to Qt's readers by the file's name, and Qt's GIF reader decoded a frame of "GIF89b" to
    // see whether it could read it, 118 MiB before anything refused it.
    out.push_back({"gif89b-declaring-8192-by-4000-in-812-bytes.gif", Reader::PictureCheck,
                   [] {
                       Bytes b = PictureFiles::gif(8192, 4000, 1377);
                       b[5] = 'b';
                       return b;
                   }(),
                   "refused", "image/gif"});
    out.push_back({"gif-8192-square-screen-with-a-frame-of-no-pixels.gif", Reader::PictureCheck,
                   PictureFiles::gif(0, 0, 0, 8192, 8192), "refused", "image/gif"});
    out.push_back({"bmp-8192-square-with-one-row.bmp", Reader::Bitmap,
                   PictureFiles::bmpFile(8192, 8192, 24, 0, {}, PictureFiles::rows24(8192, 1, 0x808080)), "refused",
                   "image/bmp"});
    out.push_back({"bmp-100000-square.bmp", Reader::Bitmap,
                   PictureFiles::bmpFile(100000, 100000, 24, 0, {}, PictureFiles::rows24(16, 1, 0)), "refused",
                   "image/bmp"});
    out.push_back({"bmp-height-of-minus-2-to-the-31.bmp", Reader::Bitmap,
                   PictureFiles::bmpFile(16, INT32_MIN, 24, 0, {}, PictureFiles::rows24(16, 1, 0)), "refused",
                   "image/bmp"});
    out.push_back({"ppm-100000-square.ppm", Reader::PictureCheck, PictureFiles::text("P6\n100000 100000\n255\n"),
                   "refused", "image/x-portable-pixmap"});
    out.push_back({"xpm-100000-square.xpm", Reader::PictureCheck,
                   PictureFiles::text("/* XPM */\nstatic char *p[] = {\n\"100000 100000 1 1\",\n\"a c #000000\",\n"),
                   "refused", "image/x-xpixmap"});
    out.push_back({"xbm-8192-square-without-data.xbm", Reader::PictureCheck,
                   PictureFiles::text("#define p_width 8192\n#define p_height 8192\n"), "refused", "image/x-xbitmap"});
    // An icon file shows its best image: a bitmap that declares far more than its bytes hold is
    // passed over before anything is made for it, and the whole one beside it shown; a PNG that
    // does is refused before it is made.
    out.push_back(
        {"ico-largest-image-a-bitmap-declaring-8192-square.ico", Reader::IconImage,
         PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 32, 0)},
                            {0, PictureFiles::declaringSize(PictureFiles::iconBitmap(1, 32, 0), 8192, 2 * 8192)}}),
         "16x16", "image/vnd.microsoft.icon"});
    out.push_back({"ico-best-image-a-png-8192-square-without-image-data.ico", Reader::IconImage,
                   PictureFiles::ico({{16, PictureFiles::iconBitmap(16, 32, 0)}, {0, noData}}), "refused",
                   "image/vnd.microsoft.icon"});

    out.push_back({"ico-png-entry-with-tEXt-declaring-2GiB.ico", Reader::IconFile,
                   icoSharingOneImage(16, pngDeclaring("tEXt", 16), 1), SomeIconsUnread});
    out.push_back({"ico-64-entries-sharing-a-png-then-256MiB-of-zeros.ico", Reader::IconFile,
                   icoSharingOneImage(16, pngWithZerosAfterItsRows(16, GiB / 4, false), 64), "read: 16"});
    out.push_back({"icns-png-element-with-tEXt-declaring-2GiB.icns", Reader::IconFile,
                   icnsElement("ic08", pngDeclaring("tEXt", 256)), SomeIconsUnread});
    return out;
}

} // namespace Hostile
