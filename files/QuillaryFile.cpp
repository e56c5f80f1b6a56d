/*
 * Maps the document's version, pictures and settings onto named blocks, and moves the whole
 * container to and from disk. Setters build a block and append it; getters look up the first match
 * and turn its text or PNG bytes back into a value. Reading a file loads all its bytes before
 * decoding, and writing encodes everything before the file is touched. Failures with files and
 * pictures come back as a Result.
 */
#include "QuillaryFile.h"

#include "InvalidDocumentError.h"
#include "platform/process/Parallel.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileMessages.h"
#include "platform/storage/RegularFile.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Empty data stands for "no picture" and is what readImage checks for before it decodes.
std::string pngData(const PicturePtr& picture)
{
    if (!picture || picture->isEmpty())
        return {};
    const Bytes png = Png::encode(*picture, QuillaryFile::ImageEncoding);
    return {reinterpret_cast<const char*>(png.data()), png.size()};
}

// A list index outside its range reads as the first row.
std::int32_t indexOrFirst(std::int32_t value, const MaskSettings::Range& range)
{
    return range.contains(value) ? value : range.first;
}

} // namespace

QuillaryFile::QuillaryFile(std::string_view data) : FileFormat(data) {}

Result<std::unique_ptr<QuillaryFile>> QuillaryFile::readFile(const std::string& path)
{
    const auto bytes = readWholeFile(path, MaxFileBytes);
    if (!bytes)
        return Failed{bytes.why()};
    // Just the malformed container becomes a message here; other exceptions, such as a failed
    // allocation, pass on to the caller.
    try {
        return std::make_unique<QuillaryFile>(*bytes);
    } catch (const InvalidDocumentError&) {
        return Failed{notADocumentText(path)};
    }
}

std::string QuillaryFile::notADocumentText(const std::string& path)
{
    return quotedFileName(path) + " is damaged or is not a Quillary document.";
}

Result<void> QuillaryFile::writeFile(const std::string& path) const
{
    std::string bytes;
    try {
        bytes = encodeData();
    } catch (const std::length_error&) {
        return Failed{"The document is too large to be saved."};
    }
    return writeFileAtomically(path, asBytes(bytes));
}

void QuillaryFile::setImage(const PicturePtr& picture, std::int32_t size)
{
    auto block = std::make_shared<FileFormatData>(std::string(ImageName), size, 0);
    block->setData(pngData(picture));
    addDataBlock(std::move(block));
}

void QuillaryFile::setImages(std::span<const PicturePtr> pictures, std::span<const std::int32_t> sizes)
{
    if (pictures.size() != sizes.size())
        throw std::invalid_argument("one size for every picture");
    // One slot for each picture, sized up front, so the parallel tasks write to separate strings
    // and need no lock. The blocks are appended afterwards in a plain loop, which keeps their
    // order independent of which encoding finishes first.
    std::vector<std::string> data(pictures.size());
    Parallel::forEach(pictures.size(), [&](std::size_t i, unsigned) { data[i] = pngData(pictures[i]); });
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        auto block = std::make_shared<FileFormatData>(std::string(ImageName), sizes[i], 0);
        block->setData(std::move(data[i]));
        addDataBlock(std::move(block));
    }
}

void QuillaryFile::setCustomImage(const PicturePtr& picture)
{
    if (!picture || picture->isEmpty())
        return;
    auto block = std::make_shared<FileFormatData>(std::string(CustomImageName), 0, 0);
    block->setData(pngData(picture));
    addDataBlock(std::move(block));
}

PicturePtr QuillaryFile::getImage(std::int32_t size) const
{
    // Damaged data and a missing picture both end as null here; callers that must tell them apart
    // use readImage.
    return readImage(size).valueOr(nullptr);
}

Result<PicturePtr> QuillaryFile::readImage(std::int32_t size) const
{
    const auto block = findBlock(ImageName, size, 0, true);
    // A success holding null, not a failure: setImage stores empty data on purpose for a size
    // without a picture.
    if (!block || block->getData().empty())
        return PicturePtr();
    // Twice the icon's size on a side; the decoder holds its own limit above that.
    const auto budget = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(2 * std::int64_t{size}, 0, Png::MaxDecodeSide));
    // For size 48 the budget is 96 pixels a side. The doubling is done in 64 bits, so a huge block
    // id cannot overflow, and a negative one gives 0.
    return Png::decode(asBytes(block->getData()), budget);
}

void QuillaryFile::setVersion(std::string_view version)
{
    auto block = std::make_shared<FileFormatData>(std::string(VersionName), VersionId, 0);
    block->setData(std::string(version));
    addDataBlock(std::move(block));
}

std::string QuillaryFile::getVersion() const
{
    const auto block = findBlock(VersionName, VersionId, 0, true);
    return block ? block->getData() : std::string();
}

void QuillaryFile::setSettings(const SettingsState& settings)
{
    // Meant for a document without settings yet: a second call appends four more blocks, but
    // getSettings keeps finding the first ones.
    setIntegerValue(ConverterSettingName, 0, 0, settings.converter);
    setIntegerValue(EdgeSettingName, 0, 0, settings.depth);
    setIntegerValue(TransparencySettingName, 0, 0, settings.transparency);
    setBooleanValue(FillSettingName, 0, 0, settings.fill);
}

SettingsState QuillaryFile::getSettings() const
{
    SettingsState s;
    // An index out of range says nothing about which row was meant, so 7 reads as 0, while a
    // transparency of 130 still has a nearest value and reads as 100.
    s.converter = indexOrFirst(getIntegerValue(ConverterSettingName, 0, 0), MaskSettings::ConverterRange);
    s.depth = indexOrFirst(getIntegerValue(EdgeSettingName, 0, 0), MaskSettings::EdgeDepthRange);
    s.transparency = MaskSettings::TransparencyRange.clamp(getIntegerValue(TransparencySettingName, 0, 0));
    s.fill = getBooleanValue(FillSettingName, 0, 0);
    return s;
}
