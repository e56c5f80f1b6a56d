#include "model/DocumentContent.h"

QuillaryFile DocumentContent::toFile(std::string_view version) const
{
    QuillaryFile file;
    file.setVersion(version);
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        file.setImage(pictures[i], IconSizes[i]);
    file.setSettings({settings.converter, settings.depth, settings.transparency, settings.fill});
    return file;
}

DocumentContent DocumentContent::fromFile(const QuillaryFile& file)
{
    DocumentContent content;
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        content.pictures[i] = file.getImage(IconSizes[i]);
    const DocumentSettings settings = file.getSettings();
    content.settings.converter = settings.converter;
    content.settings.depth = settings.edgeDepth;
    content.settings.transparency = settings.transparency;
    content.settings.fill = settings.fill;
    return content;
}

bool DocumentContent::isDocument(const QuillaryFile& file)
{
    for (std::int32_t i = 0; i < file.getDataBlockCount(); ++i) {
        const FileFormatDataPtr block = file.getDataBlock(i);
        if (block->getName() == QuillaryFile::ImageName ||
            (block->getName() == QuillaryFile::VersionName && block->getId() == QuillaryFile::VersionId))
            return true;
    }
    return false;
}

std::unique_ptr<QuillaryFile> DocumentContent::readDocument(const std::string& path, std::string* error)
{
    std::unique_ptr<QuillaryFile> file = QuillaryFile::readFile(path, error);
    if (file && !isDocument(*file)) {
        if (error)
            *error = QuillaryFile::notADocumentText(path);
        file.reset();
    }
    return file;
}
