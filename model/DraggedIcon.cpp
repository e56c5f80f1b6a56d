/*
 * Offers an icon's PNG to a drag target, deriving the offered name and the saved file's name from
 * one base name.
 */
#include "model/DraggedIcon.h"

#include "files/DragOutFile.h"
#include "platform/storage/FileUri.h"

#include <stdexcept>

// m_baseName is declared before m_picture and so initialized first: the width is read before the
// picture is moved away.
DraggedIcon::DraggedIcon(std::string_view title, PicturePtr picture, std::shared_ptr<const Bytes> png)
    : m_baseName(DragOutFile::baseName(title, picture->width()))
    , m_picture(std::move(picture))
    , m_png(std::move(png))
{
    if (!m_png)
        throw std::invalid_argument("a dragged icon needs its PNG file");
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
    // Only an Error gets here, the one answer that carries a sentence.
    return {Answer::Error, saved.why().error};
}
