#include "files/ICNSFile.h"

#include "platform/core/IconFamily.h"

Bytes ICNSFile::Event_CreateIcon()
{
    IconFamily family;
    for (const PicturePtr& picture : images)
        family.setIconImage(*picture, picture->ensureMask().get());
    return family.Data();
}
