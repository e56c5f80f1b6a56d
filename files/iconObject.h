#pragma once
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <span>
#include <string>

// A small icon container: one picture per icon size, a file format and an error report.
// It writes Windows icon (ICO) files and ICNS files of its own element forms, and reads ICO
// and ICNS files back. Failures are reported only through Error and ErrorMessage.
//
// The pictures are the caller's own objects, read in place; asking a picture without a mask
// for its mask gives it an opaque one.
class iconObject {
public:
    // File formats.
    static constexpr std::int32_t FormatNone = 0;
    static constexpr std::int32_t FormatICNS = 1;
    static constexpr std::int32_t FormatICO = 2;

    // Largest icon file read; larger files cannot be opened.
    static constexpr std::uint64_t MaxFileBytes = 64u * 1024u * 1024u;
    // Most pixels decoded from one file, all its icons together (several times what a real
    // icon file holds). Entries may share their bytes and PNG data packs a large picture into
    // a few bytes, so without it a small file could keep the reader busy for minutes; the
    // icons beyond it are left unread with the error set.
    static constexpr std::uint64_t MaxPixelsRead = 4u * 1024u * 1024u;

    // Nominal sizes (pixels, square) in the property comments.
    PicturePtr Thumbnail;             // 128
    PicturePtr Large;                 // 32
    PicturePtr small;                 // 16
    PicturePtr tiny;                  // 12, never written
    PicturePtr Huge;                  // 48
    PicturePtr ResolutionIndependant; // 256
    bool Error = false;
    std::string ErrorMessage;
    std::int32_t FileFormat = FormatNone; // 0 none, 1 ICNS, 2 ICO
    PicturePtr WindowsToolBar;            // 24, ICO only

    // With an empty path the object stays empty; otherwise the file is read at once
    // (OpenAsIcon).
    explicit iconObject(const std::string& path = {});
    virtual ~iconObject() = default;

    // A picture for a square icon of size pixels: the stored picture of that nominal size
    // itself, or a new picture scaled from the nearest larger (else the largest) stored one.
    // Null when nothing is stored or size is outside 1 to 1024.
    virtual PicturePtr BestIcon(std::int32_t size);

    // Reads an ICO or ICNS file into the size properties; sets FileFormat, Error and
    // ErrorMessage. A size the file does not hold keeps its picture.
    virtual void OpenAsIcon(const std::string& path);

    // Writes the pictures in the format FileFormat selects to the file savedPath names. The
    // file is replaced only once every byte is written, and a file that would hold no picture
    // (none of the format's sizes has one) is not written. Error and ErrorMessage are reset
    // first and describe a failure (the file writer's reason when the writing fails); returns
    // whether the file was written.
    virtual bool SaveAsIcon(const std::string& path);
    // The file SaveAsIcon writes for path in format (FormatICNS or FormatICO): path itself
    // when its name ends in ".icns" or ".ico" (in any letter case), otherwise path with that
    // added. Empty when path names no file or format is neither.
    static std::string savedPath(const std::string& path, std::int32_t format);

    // OpenAsIcon on bytes already in memory (the file's whole content).
    void readIconData(std::span<const std::uint8_t> data);

    // The bytes SaveAsIcon writes for each format.
    Bytes icoData();
    Bytes icnsData();

    // The byte size of a picture's AND bitmap: rows of one bit per pixel, each padded to a
    // whole multiple of four bytes.
    static std::int32_t calculate1BitMaskSize(const Picture& picture) noexcept;

private:
    enum class ReadResult { Stored, Skipped, Damaged, OverLimit };

    void fail(std::string message);

    void write32BitICNSicon(Picture& picture, Bytes& out, int kind);
    void write8BitICNSmask(Picture& picture, Bytes& out);

    bool spendPixels(std::uint64_t width, std::uint64_t height) noexcept;
    void readICNS(std::span<const std::uint8_t> data);
    ReadResult read32BitIcon(std::span<const std::uint8_t> element, std::int32_t size, std::uint32_t length,
                             PicturePtr* into);
    static PicturePtr read8bitMask(std::span<const std::uint8_t> element, std::int32_t size);
    void processICO(std::span<const std::uint8_t> data);
    ReadResult readICOImage(std::span<const std::uint8_t> image, std::uint32_t colourCount);
    PicturePtr* propertyForWidth(std::int32_t width) noexcept;
    static bool read1BitICOMask(std::span<const std::uint8_t> data, Picture& mask);

    std::uint64_t m_pixelsLeft = 0; // of MaxPixelsRead, while a file is read
};
