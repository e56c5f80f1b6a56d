#include "model/DocumentIcon.h"

#include "platform/core/IconFamily.h"

DocumentIcon::DocumentIcon(const Exports::Icons& icons, const MaskSettingsSource& settings)
{
    for (const std::size_t index : Exports::ICNSIndexes)
        if (PicturePtr picture = Exports::exportPicture(*icons.at(index), settings))
            m_pictures.push_back(std::move(picture));
}

Bytes DocumentIcon::icnsData() const
{
    IconFamily family;
    for (const PicturePtr& picture : m_pictures)
        family.setIconImage(*picture, picture->mask().get());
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
