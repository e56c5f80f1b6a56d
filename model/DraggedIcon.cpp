#include "model/DraggedIcon.h"

#include "files/DragOutFile.h"
#include "platform/storage/FileUri.h"

DraggedIcon::DraggedIcon(std::string_view title, PicturePtr picture)
    : m_baseName(DragOutFile::baseName(title, picture->width()))
    , m_picture(std::move(picture))
    , m_png(std::make_shared<const Bytes>(Png::encodeWithMask(*m_picture, m_picture->mask().get())))
{
}

std::string DraggedIcon::fileName() const
{
    return DragOutFile::numberedName(m_baseName, 0);
}

DraggedIcon::Saved DraggedIcon::directSave(std::string_view uri) const
{
    const auto saved = DragOutFile::directSave(uri, localHostName(), m_baseName, *m_png);
    switch (DragOutFile::answerOf(saved)) {
    case DragOutFile::Answer::Success:
        return {Answer::Success, {}};
    case DragOutFile::Answer::Failure:
        return {Answer::Failure, {}};
    case DragOutFile::Answer::Error:
        break;
    }
    return {Answer::Error, saved.why().error};
}
