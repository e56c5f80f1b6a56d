#pragma once
#include "FileFormat.h"
#include "imaging/MaskSettings.h"
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The document model: a block container holding the version text of the application that
// wrote it, the source picture of each icon size as PNG bytes and the four mask settings.
// A document file is exactly the encoding of one QuillaryFile. Written in this order:
//
//   "string"               id 1     the version text
//   "image"                id 512, 256, 128, 48, 32, 24, 16 (IconSizes): PNG bytes of that size's picture
//   "converterSetting"     id 0     decimal text
//   "edgeSetting"          id 0     decimal text
//   "transparencySetting"  id 0     decimal text
//   "fillSetting"          id 0     "true" or "false"
//
// all with tag 0. Lookups go by name and id (settings also by tag), so blocks may stand in any
// order; the first match counts; blocks of other names are kept and never read.
class QuillaryFile : public FileFormat {
public:
    static constexpr std::string_view VersionName = "string";
    static constexpr std::int32_t VersionId = 1;
    static constexpr std::string_view ImageName = "image";
    static constexpr std::string_view CustomImageName = "customImage";
    static constexpr std::string_view ConverterSettingName = "converterSetting";
    static constexpr std::string_view EdgeSettingName = "edgeSetting";
    static constexpr std::string_view TransparencySettingName = "transparencySetting";
    static constexpr std::string_view FillSettingName = "fillSetting";

    // Largest document file readFile accepts.
    static constexpr std::uint64_t MaxFileBytes = 256ull * 1024 * 1024;

    // How the stored pictures are compressed: as every picture the program writes on a save or
    // an export (Png::QuickEncoding). Against adaptive row filters with run-length zlib at
    // level 6, the document of bench/bench_document.cpp is 15% larger and saved in half the
    // time; of the pictures of bench/bench_icon_job.cpp, shapes on white make a document 35%
    // smaller in a third of the time, a photo-like one 4% larger in half the time.
    static constexpr Png::EncodeSettings ImageEncoding = Png::QuickEncoding;

    // An empty document: encodes to zero bytes.
    QuillaryFile() = default;
    // A document decoded from the whole bytes of a document file; throws InvalidDocumentError
    // when they are no well-formed container.
    explicit QuillaryFile(std::string_view data);

    // Reads and decodes a document file. Fails with a sentence for the user that names the file
    // by its name when the file cannot be read (missing, no regular file, too large) or is not a
    // valid document.
    static Result<std::unique_ptr<QuillaryFile>> readFile(const std::string& path);
    // The sentence for a file that is no document: "“Icons.qlr” is damaged or is not a
    // Quillary document."
    static std::string notADocumentText(const std::string& path);
    // Writes the encoding as the whole file, atomically: a failure leaves an existing file
    // untouched. Fails, saying why, when anything fails.
    Result<void> writeFile(const std::string& path) const;

    // Appends an "image" block with id = size holding the PNG bytes of the picture. A null or
    // empty picture stores empty data, which reads back as no picture.
    virtual void setImage(const PicturePtr& picture, std::int32_t size);
    // setImage for every picture with the size beside it, in order, the pictures encoded side
    // by side. Throws std::invalid_argument when the lists differ in length.
    void setImages(std::span<const PicturePtr> pictures, std::span<const std::int32_t> sizes);
    // Appends a "customImage" block for a picture; nothing for a null or empty one.
    virtual void setCustomImage(const PicturePtr& picture);
    // The picture of the first "image" block with id = size (any tag). Null when there is no
    // such block or its data is no PNG this program can read: empty, damaged, or larger than
    // twice the size on a side (every picture a document stores has its icon's size, so a
    // larger one is not decoded at all).
    virtual PicturePtr getImage(std::int32_t size) const;
    // getImage, telling apart data for that size that gives no picture (damaged, no PNG, or
    // too large), so that the caller can say that some pictures of the document could not be
    // read: that fails, saying why. An empty block or no block is no picture (null), not an
    // unreadable one.
    Result<PicturePtr> readImage(std::int32_t size) const;
    // Appends the "string" block with id 1.
    virtual void setVersion(std::string_view version);
    // The data of the first "string" block with id 1 (any tag); empty when there is none.
    virtual std::string getVersion() const;

    // Appends the four settings blocks in document order: the converter and the edge depth as
    // their pop-ups' list indexes, the transparency, fill.
    void setSettings(const SettingsState& settings);
    // The four settings, brought into range: a converter outside 0..2 and an edge depth outside
    // 0..3 read as 0, a transparency is clamped to 0..100. Missing blocks read 0 and false.
    SettingsState getSettings() const;
};
