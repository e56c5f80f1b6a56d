#include "files/ICNSFile.h"

#include "platform/pixels/IconFamily.h"

#include <algorithm>

bool ICNSFile::saveIcon(const std::string& path)
{
    if (std::none_of(images.begin(), images.end(), [](const PicturePtr& p) { return IconFamily::holds(*p); })) {
        setErrorMessage(noPictureText("ICNS", IconFamily::sizes()));
        return false;
    }
    return IconFile::saveIcon(path);
}

Bytes ICNSFile::Event_CreateIcon()
{
    for (const PicturePtr& picture : images)
        picture->ensureMask();
    IconFamily family;
    family.setIconImages(images);
    return family.Data();
}
