#pragma once
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // pngs[i], where there is one, is pictures[i]'s embedded PNG (Exports::PngForm::Embedded,
    // the document's kept bytes), written in place of encoding the picture again.
    explicit DocumentIcon(std::vector<PicturePtr> pictures, std::vector<std::shared_ptr<const Bytes>> pngs = {})
        : m_pictures(std::move(pictures))
        , m_pngs(std::move(pngs))
    {
    }

    // The export pictures, largest first.
    const std::vector<PicturePtr>& pictures() const noexcept { return m_pictures; }
    bool isEmpty() const noexcept { return m_pictures.empty(); }

    // The ICNS bytes of an icon family holding every picture with its mask.
    Bytes icnsData() const;

    // Writes a thumbnail of every size (Thumbnail::Sizes) as folder/<size's folder>/name,
    // marked with the document's uri and mtime, side by side. A thumbnail as large as the
    // largest picture or larger is that picture's embedded PNG (a thumbnail is never larger
    // than its source); the smaller ones are the largest scaled down, transparency kept, in
    // one pass. False when the icon is empty or any of them could not be written.
    bool writeThumbnails(const std::string& folder, const std::string& name, std::string_view uri,
                         std::int64_t mtime) const;

private:
    // The embedded PNG of the picture at index: the one given, or one made now.
    std::shared_ptr<const Bytes> png(std::size_t index) const;

    std::vector<PicturePtr> m_pictures;
    std::vector<std::shared_ptr<const Bytes>> m_pngs;
};
