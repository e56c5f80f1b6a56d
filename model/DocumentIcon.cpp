/*
 * Turns a document's export pictures into ICNS bytes and desktop thumbnails. Both use the PNG
 * bytes given with the pictures where there are any. Thumbnails all derive from the first picture,
 * so the largest has to come first.
 */
#include "model/DocumentIcon.h"

#include "model/Exports.h"
#include "platform/pixels/IconFamily.h"
#include "platform/process/Parallel.h"
#include "platform/storage/Thumbnail.h"

#include <atomic>
#include <vector>

namespace {

// Whether a thumbnail of side pixels shows the picture as it is: it is no larger.
bool fits(const Picture& picture, std::int32_t side)
{
    return picture.width() <= side && picture.height() <= side;
}

} // namespace

std::shared_ptr<const Bytes> DocumentIcon::png(std::size_t index) const
{
    // The list of PNGs may be shorter than that of the pictures or hold nulls. Bytes made here are
    // not stored, so another call encodes again.
    if (index < m_pngs.size() && m_pngs[index])
        return m_pngs[index];
    return std::make_shared<const Bytes>(Exports::encodePng(*m_pictures.at(index), Exports::PngForm::Embedded));
}

Bytes DocumentIcon::icnsData() const
{
    IconFamily family;
    family.setIconImages(m_pictures, m_pngs);
    return family.Data();
}

bool DocumentIcon::writeThumbnails(const std::string& folder, const std::string& name, std::string_view uri,
                                   std::int64_t mtime) const
{
    if (isEmpty())
        return false;
    const Picture& largest = *m_pictures.front();
    std::vector<PictureSize> smaller;
    for (const Thumbnail::Size& size : Thumbnail::Sizes)
        if (!fits(largest, size.side))
            smaller.push_back({size.side, size.side});
    const std::vector<PicturePtr> scaledDown = scaledToSizes(largest, smaller);
    // The picture of each size where it is scaled down; where the largest fits, its PNG.
    std::vector<PicturePtr> pictures;
    // next advances only for sizes that were scaled, which keeps both lists in step. With sides of
    // 128 and 256 and a 256 pixel picture, 128 takes scaledDown[0] and 256 gets null.
    for (std::size_t i = 0, next = 0; i < Thumbnail::Sizes.size(); ++i)
        pictures.push_back(fits(largest, Thumbnail::Sizes[i].side) ? nullptr : scaledDown[next++]);
    // Made once before the parallel loop so that its tasks share the bytes. It is null only when
    // every size is scaled down, and then no task reads it.
    const std::shared_ptr<const Bytes> largestPng = smaller.size() < Thumbnail::Sizes.size() ? png(0) : nullptr;
    // Atomic because several tasks may clear it at once. A failed size does not stop the others
    // from being written.
    std::atomic<bool> written{true};
    Parallel::forEach(Thumbnail::Sizes.size(), [&](std::size_t i, unsigned) {
        const std::string path = folder + "/" + std::string(Thumbnail::Sizes[i].folder) + "/" + name;
        const bool ok = pictures[i] ? Thumbnail::write(path, *pictures[i], uri, mtime).ok()
                                    : Thumbnail::write(path, *largestPng, uri, mtime).ok();
        if (!ok)
            written = false;
    });
    return written;
}
