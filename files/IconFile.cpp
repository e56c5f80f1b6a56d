#include "files/IconFile.h"

#include "platform/storage/AtomicFile.h"

bool IconFile::saveIcon(const std::string& path)
{
    m_errorMessage.clear();
    const Bytes bytes = Event_CreateIcon();
    return writeFileAtomically(path, bytes, &m_errorMessage);
}

void IconFile::addImage(PicturePtr picture)
{
    if (picture)
        images.push_back(std::move(picture));
}

Bytes IconFile::Event_CreateIcon()
{
    return CreateIcon ? CreateIcon() : Bytes{};
}
