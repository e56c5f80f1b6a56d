/*
 * Converts a document's content to its file form and back. readDocument decodes the container,
 * turns it away when isDocument finds no telling block, and only then hands it to fromFile, whose
 * flags unreadablePicturesText later puts into a sentence.
 */
#include "model/DocumentContent.h"

#include <vector>

QuillaryFile DocumentContent::toFile(std::string_view version) const
{
    QuillaryFile file;
    file.setVersion(version);
    file.setImages(pictures, IconSizes);
    file.setSettings(settings);
    return file;
}

DocumentContent DocumentContent::fromFile(const QuillaryFile& file)
{
    DocumentContent content;
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        auto picture = file.readImage(IconSizes[i]);
        // The flag must be taken before the next line moves the result away. A read that succeeds
        // with null leaves it false, so an icon that is merely empty is not reported.
        content.unreadable[i] = !picture;
        content.pictures[i] = std::move(picture).valueOr(nullptr);
    }
    content.settings = file.getSettings();
    return content;
}

std::string DocumentContent::unreadablePicturesText() const
{
    std::vector<std::string> sizes;
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        if (unreadable[i])
            sizes.push_back(std::to_string(IconSizes[i]));
    if (sizes.empty())
        return {};
    if (sizes.size() == 1)
        return "The " + sizes.front() + " pixel icon is left empty.";
    // The loop stops before the last size, which follows "and": 512, 128 and 48 give "The 512, 128
    // and 48 pixel icons are left empty."
    std::string list = sizes.front();
    for (std::size_t i = 1; i + 1 < sizes.size(); ++i)
        list += ", " + sizes[i];
    return "The " + list + " and " + sizes.back() + " pixel icons are left empty.";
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

Result<DocumentContent> DocumentContent::readDocument(const std::string& path)
{
    const auto file = QuillaryFile::readFile(path);
    if (!file)
        return Failed{file.why()};
    if (!isDocument(**file))
        return Failed{QuillaryFile::notADocumentText(path)};
    return fromFile(**file);
}
