/*
 * Builds the file name for a dragged-out icon and saves its PNG under it. Control runs from
 * directSave through writeIntoFolder to writeNewFileAtomically, which gets its candidate names
 * from numberedName; baseName has to leave room for the number and suffix added there. answerOf
 * then reduces the outcome to the protocol's answer.
 */
#include "files/DragOutFile.h"

#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileUri.h"

#include <algorithm>

namespace DragOutFile {
namespace {

constexpr std::size_t MaxNameBytes = 255;
constexpr std::string_view Suffix = ".png";
// The longest number a name is given ("-1000000"), as writeNewFileAtomically never tries more.
constexpr std::size_t MaxNumberBytes = 8;

} // namespace

std::string baseName(std::string_view title, std::int32_t width)
{
    std::string tail(1, '-');
    tail += std::to_string(width);
    std::string safe(title);
    std::replace(safe.begin(), safe.end(), '/', '-');
    // For width 128 the tail takes 4 bytes, which leaves 255 - 4 - 8 - 4 = 239 for the title.
    const std::size_t room = MaxNameBytes - Suffix.size() - MaxNumberBytes - tail.size();
    if (safe.size() > room) {
        // safe[cut] is the first byte dropped. If a three-byte character starts at 238 and room is
        // 239, cut steps back to 238 and the whole character goes.
        std::size_t cut = room;
        // Not inside a character: UTF-8 continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut;
        safe.resize(cut);
    }
    return safe + tail;
}

std::string numberedName(std::string_view base, std::uint32_t n)
{
    std::string name(base);
    if (n > 0) {
        name += '-';
        name += std::to_string(n);
    }
    return name + std::string(Suffix);
}

Result<std::string> writeIntoFolder(const std::string& folder, std::string_view base, std::span<const std::uint8_t> png)
{
    return writeNewFileAtomically(
        folder, [&](std::uint32_t n) { return numberedName(base, n); }, png);
}

Result<std::string, NotSaved> directSave(std::string_view uri, std::string_view hostName, std::string_view base,
                                         std::span<const std::uint8_t> png)
{
    const std::optional<std::string> local = localPathOfFileUriInFolder(uri, hostName);
    if (!local)
        return Failed{NotSaved{Answer::Failure, {}}};
    // In "/home/a/x.png" the last slash is at 7, so the folder is "/home/a"; in "/x.png" it is at
    // 0, and the lower bound of 1 keeps "/" instead of an empty folder.
    const std::string& target = *local;
    // The URI names the file the target proposes: its folder is where the file goes.
    const std::string folder = target.substr(0, std::max<std::size_t>(target.find_last_of('/'), 1));
    const auto name = writeIntoFolder(folder, base, png);
    if (!name)
        return Failed{NotSaved{Answer::Error, name.why()}};
    return (folder == "/" ? folder : folder + "/") + *name;
}

Answer answerOf(const Result<std::string, NotSaved>& saved)
{
    return saved ? Answer::Success : saved.why().answer;
}

} // namespace DragOutFile
