/*
 * Builds an icon family from the added pictures and passes its bytes to the base class for
 * writing. The pictures and m_pngs are parallel lists, matched by index.
 */
#include "files/ICNSFile.h"

#include "platform/pixels/IconFamily.h"

#include <algorithm>

bool ICNSFile::saveIcon(const std::string& path)
{
    // Also true for an empty list, so a file with no pictures is refused here.
    if (std::none_of(images.begin(), images.end(), [](const PicturePtr& p) { return IconFamily::holds(*p); })) {
        setErrorMessage(noPictureText("ICNS", IconFamily::sizes()));
        return false;
    }
    return IconFile::saveIcon(path);
}

void ICNSFile::addImage(PicturePtr picture, std::shared_ptr<const Bytes> png)
{
    // Checked before the base class does, or png would be stored without a picture and shift the
    // later pairs.
    if (!picture)
        return;
    IconFile::addImage(std::move(picture));
    m_pngs.push_back(std::move(png));
}

void ICNSFile::addImage(PicturePtr picture)
{
    addImage(std::move(picture), nullptr);
}

Bytes ICNSFile::Event_CreateIcon()
{
    for (const PicturePtr& picture : images)
        picture->ensureMask();
    IconFamily family;
    family.setIconImages(images, m_pngs);
    return family.Data();
}
