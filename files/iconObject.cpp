#include "files/iconObject.h"

#include "files/IconFile.h"
#include "platform/base/ByteOrder.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileSuffix.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace {

constexpr const char* UnknownFormatMessage = "Cannot save a file in an unknown format";
constexpr const char* NoStreamMessage = "Unable to create the output stream";
constexpr const char* TooLargeMessage = "The pictures are too large for an icon file.";

bool fitsICO(const PicturePtr& picture) noexcept
{
    return picture && picture->width() >= 1 && picture->width() <= 256 && picture->height() >= 1 &&
           picture->height() <= 256;
}

// The size properties each format writes, largest first, with their nominal sizes and, for
// ICNS, the codes of their elements: the image's, and the mask's where the image element
// carries no opacity of its own.
struct Property {
    PicturePtr iconObject::*picture;
    std::int32_t size;
    const char* image = nullptr;
    const char* mask = nullptr;
};
const Property ICOProperties[] = {{&iconObject::ResolutionIndependant, 256},
                                  {&iconObject::Thumbnail, 128},
                                  {&iconObject::Huge, 48},
                                  {&iconObject::Large, 32},
                                  {&iconObject::WindowsToolBar, 24},
                                  {&iconObject::small, 16}};
const Property ICNSProperties[] = {{&iconObject::ResolutionIndependant, 256, "ic08"},
                                   {&iconObject::Thumbnail, 128, "it32", "t8mk"},
                                   {&iconObject::Huge, 48, "ih32", "h8mk"},
                                   {&iconObject::Large, 32, "il32", "l8mk"},
                                   {&iconObject::small, 16, "is32", "s8mk"}};

} // namespace

std::string iconObject::savedPath(const std::string& path, std::int32_t format)
{
    if (format != FormatICNS && format != FormatICO)
        return {};
    return withSuffix(path, format == FormatICNS ? "icns" : "ico");
}

iconObject::iconObject(const std::string& path)
{
    if (!path.empty())
        OpenAsIcon(path);
}

void iconObject::fail(std::string message)
{
    Error = true;
    ErrorMessage = std::move(message);
}

std::int32_t iconObject::calculate1BitMaskSize(const Picture& picture) noexcept
{
    return (picture.width() + 31) / 32 * 4 * picture.height();
}

bool iconObject::SaveAsIcon(const std::string& path)
{
    Error = false;
    ErrorMessage.clear();
    if (FileFormat != FormatICNS && FileFormat != FormatICO) {
        fail(UnknownFormatMessage);
        return false;
    }
    const std::string destination = savedPath(path, FileFormat);
    if (destination.empty()) {
        fail(NoStreamMessage);
        return false;
    }
    // A file without a picture is not written: no reader would show anything of it.
    const bool ico = FileFormat == FormatICO;
    const std::span<const Property> properties = ico ? std::span<const Property>(ICOProperties) : ICNSProperties;
    const auto written = [&](const Property& p) {
        const PicturePtr& picture = this->*p.picture;
        return ico ? fitsICO(picture) : picture != nullptr;
    };
    if (std::none_of(properties.begin(), properties.end(), written)) {
        std::vector<std::int32_t> sizes;
        for (const Property& p : properties)
            sizes.push_back(p.size);
        fail(noPictureText(ico ? "ICO" : "ICNS", sizes));
        return false;
    }
    const Bytes bytes = ico ? icoData() : icnsData();
    if (bytes.empty()) {
        fail(TooLargeMessage);
        return false;
    }
    if (const auto written = writeFileAtomically(destination, bytes); !written) {
        fail(written.why());
        return false;
    }
    return true;
}

// ICO: a 6-byte header, a 16-byte directory entry per picture, then per picture a
// BITMAPINFOHEADER, the 32-bit colour bitmap (blue, green, red, alpha; bottom row first) and
// the AND bitmap (1 = transparent; bottom row first, rows padded to four bytes).
// Pictures go in the order small, WindowsToolBar, Large, Huge, Thumbnail, ResolutionIndependant;
// a picture with a side outside 1 to 256 cannot be described by the directory and is left out.
Bytes iconObject::icoData()
{
    std::vector<Picture*> pictures;
    for (auto property = std::rbegin(ICOProperties); property != std::rend(ICOProperties); ++property)
        if (const PicturePtr& p = this->*property->picture; fitsICO(p))
            pictures.push_back(p.get());

    auto resourceBytes = [](const Picture& p) {
        return static_cast<std::uint32_t>(40 + p.width() * p.height() * 4 + calculate1BitMaskSize(p));
    };
    std::size_t total = 6 + 16 * pictures.size();
    for (const Picture* p : pictures)
        total += resourceBytes(*p);

    Bytes out;
    out.reserve(total);
    ByteOrder::putLE16(out, 0);
    ByteOrder::putLE16(out, 1);
    ByteOrder::putLE16(out, static_cast<std::uint32_t>(pictures.size()));

    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (const Picture* p : pictures) {
        const std::uint32_t bytes = resourceBytes(*p);
        out.push_back(static_cast<std::uint8_t>(p->width() % 256));
        out.push_back(static_cast<std::uint8_t>(p->height() % 256));
        out.push_back(0); // colour count
        out.push_back(0); // reserved
        ByteOrder::putLE16(out, 1);
        ByteOrder::putLE16(out, 32);
        ByteOrder::putLE32(out, bytes);
        ByteOrder::putLE32(out, offset);
        offset += bytes;
    }

    for (Picture* p : pictures) {
        const std::int32_t w = p->width(), h = p->height();
        const Picture& mask = *p->ensureMask();
        const Picture& picture = *p; // read in place: nothing here writes a pixel
        const std::int32_t maskBytes = calculate1BitMaskSize(*p);
        ByteOrder::putLE32(out, 40);
        ByteOrder::putLE32(out, static_cast<std::uint32_t>(w));
        ByteOrder::putLE32(out, static_cast<std::uint32_t>(2 * h));
        ByteOrder::putLE16(out, 1);
        ByteOrder::putLE16(out, 32);
        ByteOrder::putLE32(out, 0);
        ByteOrder::putLE32(out, static_cast<std::uint32_t>(w * h * 4 + maskBytes));
        for (int i = 0; i < 4; ++i)
            ByteOrder::putLE32(out, 0);

        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(w * h * 4 + maskBytes), 0);
        std::uint8_t* o = out.data() + start;
        for (std::int32_t y = h - 1; y >= 0; --y, o += 4 * static_cast<std::size_t>(w)) {
            const Color* __restrict c = picture.row(y);
            const Color* __restrict m = mask.row(y);
            for (std::int32_t x = 0; x < w; ++x) {
                // Blue, green, red, alpha: 0xAARRGGBB in little-endian order, a word a pixel
                // where that is the machine's, so that several pixels go at once.
                const std::uint32_t bgra = (c[x] & 0xFFFFFFu) | (std::uint32_t{maskOpacity(m[x])} << 24);
                std::uint8_t* pixel = o + 4 * static_cast<std::size_t>(x);
                if constexpr (std::endian::native == std::endian::little) {
                    std::memcpy(pixel, &bgra, 4);
                } else {
                    for (int i = 0; i < 4; ++i)
                        pixel[i] = static_cast<std::uint8_t>(bgra >> (8 * i));
                }
            }
        }
        // A pixel is transparent in the AND bitmap when its mask's brightness (the largest
        // component) is above half: grey 128 and lighter, a component with its top bit set.
        const std::size_t rowBytes = static_cast<std::size_t>(maskBytes / h);
        for (std::int32_t y = h - 1; y >= 0; --y, o += rowBytes) {
            const Color* m = mask.row(y);
            for (std::int32_t x = 0; x < w; x += 8) {
                std::uint8_t bits = 0;
                for (std::int32_t i = 0; i < 8 && x + i < w; ++i)
                    bits |= static_cast<std::uint8_t>(((m[x + i] & 0x808080u) != 0) << (7 - i));
                o[x / 8] = bits;
            }
        }
    }
    return out;
}

// ICNS of this class's own element forms: "ic08" raw ARGB, "it32"/"ih32"/"il32"/"is32"
// run-length colour planes each followed by its 8-bit mask element. Empty when the file
// would not fit the format's 32-bit lengths.
Bytes iconObject::icnsData()
{
    // Worst case of the run-length form: one control byte per 128 bytes, rounded up per row.
    std::uint64_t bound = 8;
    for (const Property& property : ICNSProperties)
        if (const PicturePtr& picture = this->*property.picture) {
            const std::uint64_t w = static_cast<std::uint64_t>(picture->width());
            const std::uint64_t h = static_cast<std::uint64_t>(picture->height());
            bound += 8 + 4 + w * h * 4 + (w + 127) / 128 * h * 3 + 8 + w * h;
        }
    if (bound > std::numeric_limits<std::uint32_t>::max())
        return {};

    Bytes out;
    out.reserve(static_cast<std::size_t>(bound));
    ByteOrder::putCode(out, "icns");
    ByteOrder::putBE32(out, 0);
    for (const Property& property : ICNSProperties) {
        const PicturePtr& picture = this->*property.picture;
        if (!picture)
            continue;
        ByteOrder::putCode(out, property.image);
        write32BitICNSicon(*picture, out, property.mask ? 0 : 1);
        if (property.mask) {
            ByteOrder::putCode(out, property.mask);
            write8BitICNSmask(*picture, out);
        }
    }
    ByteOrder::setBE32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Called right after the element's code: writes the element's length and data. Kind 0:
// run-length planes red, green, blue, each row as literal runs of at most 128 bytes (preceded
// by four zero bytes for a picture 128 pixels wide); kind 1: raw alpha, red, green, blue.
void iconObject::write32BitICNSicon(Picture& picture, Bytes& out, int kind)
{
    const std::size_t start = out.size() - 4;
    const std::size_t lengthField = out.size();
    ByteOrder::putBE32(out, 0);
    const std::int32_t w = picture.width(), h = picture.height();
    const Picture& source = picture; // read in place
    if (kind == 0) {
        if (w == 128)
            ByteOrder::putBE32(out, 0);
        for (int shift : {16, 8, 0})
            for (std::int32_t y = 0; y < h; ++y) {
                const Color* c = source.row(y);
                for (std::int32_t x = 0; x < w; x += 128) {
                    const std::int32_t n = std::min(128, w - x);
                    out.push_back(static_cast<std::uint8_t>(n - 1));
                    for (std::int32_t i = x; i < x + n; ++i)
                        out.push_back(static_cast<std::uint8_t>(c[i] >> shift));
                }
            }
    } else {
        const Picture& mask = *picture.ensureMask();
        for (std::int32_t y = 0; y < h; ++y) {
            const Color* c = source.row(y);
            const Color* m = mask.row(y);
            for (std::int32_t x = 0; x < w; ++x) {
                out.push_back(maskOpacity(m[x]));
                out.push_back(static_cast<std::uint8_t>(colorRed(c[x])));
                out.push_back(static_cast<std::uint8_t>(colorGreen(c[x])));
                out.push_back(static_cast<std::uint8_t>(colorBlue(c[x])));
            }
        }
    }
    ByteOrder::setBE32(out, lengthField, static_cast<std::uint32_t>(out.size() - start));
}

// Called right after the mask element's code: the length, then one opacity byte per pixel.
void iconObject::write8BitICNSmask(Picture& picture, Bytes& out)
{
    const std::int32_t w = picture.width(), h = picture.height();
    ByteOrder::putBE32(out, static_cast<std::uint32_t>(w * h + 8));
    const Picture& mask = *picture.ensureMask();
    for (std::int32_t y = 0; y < h; ++y) {
        const Color* m = mask.row(y);
        for (std::int32_t x = 0; x < w; ++x)
            out.push_back(maskOpacity(m[x]));
    }
}
