#include "files/ICNSFile.h"

#include "platform/core/IconFamily.h"

Bytes ICNSFile::Event_CreateIcon()
{
    for (const PicturePtr& picture : images)
        picture->ensureMask();
    IconFamily family;
    family.setIconImages(images);
    return family.Data();
}
