#pragma once
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A document file's own icon: the export pictures of the icons of an ICNS export (512, 256,
// 128, 48, 32 and 16 pixels; never 24), taken when the document is saved
// (Document::documentIcon). The desktop shows it as the file's thumbnails.
class DocumentIcon {
public:
    // The icon of these export pictures, largest first; icons without a picture have none.
    explicit DocumentIcon(std::vector<PicturePtr> pictures) : m_pictures(std::move(pictures)) {}

    // The export pictures, largest first.
    const std::vector<PicturePtr>& pictures() const noexcept { return m_pictures; }
    bool isEmpty() const noexcept { return m_pictures.empty(); }

    // The ICNS bytes of an icon family holding every picture with its mask.
    Bytes icnsData() const;

    // The picture for a thumbnail of side pixels: the largest picture scaled down to side when
    // it is larger, or as it is otherwise (a thumbnail is never larger than its source).
    // Transparency is kept. Null when the icon holds no picture.
    PicturePtr thumbnail(std::int32_t side) const;

    // Writes a thumbnail of every size (Thumbnail::Sizes) as folder/<size's folder>/name,
    // marked with the document's uri and mtime, side by side. False when the icon is empty or
    // any of them could not be written.
    bool writeThumbnails(const std::string& folder, const std::string& name, std::string_view uri,
                         std::int64_t mtime) const;

private:
    std::vector<PicturePtr> m_pictures;
};
