#include "QuillaryFile.h"

#include "InvalidDocumentError.h"
#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <span>

namespace {

std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string pngData(const PicturePtr& picture)
{
    if (!picture || picture->isEmpty())
        return {};
    const Bytes png = png::encode(*picture, QuillaryFile::ImageEncoding);
    return {reinterpret_cast<const char*>(png.data()), png.size()};
}

std::int32_t indexOrZero(std::int32_t value, std::int32_t last)
{
    return value >= 0 && value <= last ? value : 0;
}

} // namespace

QuillaryFile::QuillaryFile(std::string_view data)
    : FileFormat(data)
{
}

std::unique_ptr<QuillaryFile> QuillaryFile::readFile(const std::string& path, std::string* error)
{
    std::string bytes;
    if (!readWholeFile(path, &bytes, MaxFileBytes, error))
        return nullptr;
    try {
        return std::make_unique<QuillaryFile>(bytes);
    } catch (const InvalidDocumentError& e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
}

bool QuillaryFile::writeFile(const std::string& path, std::string* error) const
{
    std::string bytes;
    try {
        bytes = encodeData();
    } catch (const std::length_error&) {
        if (error)
            *error = "The document is too large to be saved.";
        return false;
    }
    return writeFileAtomically(path, asBytes(bytes), error);
}

void QuillaryFile::setImage(const PicturePtr& picture, std::int32_t size)
{
    auto block = std::make_shared<FileFormatData>(std::string(ImageName), size, 0);
    block->setData(pngData(picture));
    addDataBlock(std::move(block));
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
    const auto block = findBlock(ImageName, size, 0, true);
    if (!block || block->getData().empty())
        return nullptr;
    return png::decode(asBytes(block->getData()));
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

void QuillaryFile::setSettings(const DocumentSettings& settings)
{
    setIntegerValue(ConverterSettingName, 0, 0, settings.converter);
    setIntegerValue(EdgeSettingName, 0, 0, settings.edgeDepth);
    setIntegerValue(TransparencySettingName, 0, 0, settings.transparency);
    setBooleanValue(FillSettingName, 0, 0, settings.fill);
}

DocumentSettings QuillaryFile::getSettings() const
{
    DocumentSettings s;
    s.converter = indexOrZero(getIntegerValue(ConverterSettingName, 0, 0), 2);
    s.edgeDepth = indexOrZero(getIntegerValue(EdgeSettingName, 0, 0), 3);
    s.transparency = std::clamp(getIntegerValue(TransparencySettingName, 0, 0), 0, 100);
    s.fill = getBooleanValue(FillSettingName, 0, 0);
    return s;
}
