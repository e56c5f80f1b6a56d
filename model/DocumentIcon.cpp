#include "model/DocumentIcon.h"

#include "platform/pixels/IconFamily.h"
#include "platform/process/Parallel.h"
#include "platform/storage/Thumbnail.h"

#include <atomic>

Bytes DocumentIcon::icnsData() const
{
    IconFamily family;
    family.setIconImages(m_pictures);
    return family.Data();
}

PicturePtr DocumentIcon::thumbnail(std::int32_t side) const
{
    if (m_pictures.empty())
        return nullptr;
    const Picture& largest = *m_pictures.front();
    if (largest.width() <= side && largest.height() <= side)
        return largest.clone();
    return scaled(largest, side, side);
}

bool DocumentIcon::writeThumbnails(const std::string& folder, const std::string& name, std::string_view uri,
                                   std::int64_t mtime) const
{
    if (isEmpty())
        return false;
    std::atomic<bool> written{true};
    Parallel::forEach(Thumbnail::Sizes.size(), [&](std::size_t i, unsigned) {
        const Thumbnail::Size& size = Thumbnail::Sizes[i];
        const PicturePtr picture = thumbnail(size.side);
        if (!picture || !Thumbnail::write(folder + "/" + std::string(size.folder) + "/" + name, *picture, uri, mtime))
            written = false;
    });
    return written;
}
