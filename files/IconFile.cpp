/*
 * Collects pictures, asks the event for the file's content and writes it in one step, keeping the
 * reason when that fails.
 */
#include "files/IconFile.h"

#include "platform/storage/AtomicFile.h"

bool IconFile::saveIcon(const std::string& path)
{
    // Drops the reason of an earlier attempt, so that success leaves no message.
    m_errorMessage.clear();
    const Bytes bytes = Event_CreateIcon();
    const auto written = writeFileAtomically(path, bytes);
    if (!written)
        m_errorMessage = written.why();
    return written.ok();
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

std::string noPictureText(std::string_view format, std::span<const std::int32_t> sizes)
{
    std::string list;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The last separator is a word: 48, 32 and 16 give "48, 32 and 16", and a single size has
        // none.
        if (i > 0)
            list += i + 1 == sizes.size() ? " and " : ", ";
        list += std::to_string(sizes[i]);
    }
    return "An " + std::string(format) + " file holds the " + list + " pixel icons; none of them has a picture.";
}
