#include "platform/storage/RegularFile.h"

#include "platform/process/ProgramName.h"
#include "platform/storage/FileMessages.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The length of the UTF-8 sequence that starts at text[i], or 0 when none does there (a stray
// byte, a cut sequence, an overlong form, a surrogate, or a code point above U+10FFFF).
std::size_t utf8SequenceAt(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// A name as a program that reads file names as UTF-8 text shows it (Qt does): every byte that
// is not part of UTF-8 text becomes U+FFFD. Empty for a name that is UTF-8 text already.
std::string asTextIfNotUtf8(std::string_view name)
{
    std::string text;
    bool stray = false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = utf8SequenceAt(name, i);
        if (n == 0) {
            text += "\xEF\xBF\xBD";
            stray = true;
            ++i;
        } else {
            text.append(name, i, n);
            i += n;
        }
    }
    return stray ? text : std::string();
}

// Whether the file at path, which is not there, stands for a file of its folder whose name is
// not UTF-8 text: the name came through a program that reads names as text and lost the bytes
// that are not, each replaced by U+FFFD.
bool standsForNonUtf8Name(const std::string& path)
{
    const std::string name = fileNameOf(path);
    if (name.find("\xEF\xBF\xBD") == std::string::npos)
        return false;
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(listing))
        if ((found = asTextIfNotUtf8(entry->d_name) == name))
            break;
    ::closedir(listing);
    return found;
}

std::string openErrorText(const std::string& path, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        if (error == ENOENT && standsForNonUtf8Name(path))
            return quotedFileName(path) + " has a name that is not UTF-8 text, which " PROGRAM_NAME
                                          " cannot open. Renaming the file lets " PROGRAM_NAME " open it.";
        return quotedFileName(path) + " could not be found.";
    case EACCES:
    case EPERM:
        return quotedFileName(path) + " could not be opened: you do not have permission to read it.";
    default:
        return quotedFileName(path) + " could not be opened: " + systemReason(error) + ".";
    }
}

std::string readErrorText(const std::string& path, int error)
{
    return quotedFileName(path) + " could not be read: " + systemReason(error) + ".";
}

std::string tooLargeText(const std::string& path)
{
    return quotedFileName(path) + " is too large to be opened.";
}

// Reads a file from its start, with pread, so that its descriptor's offset stays where it was:
// at most maxBytes, or all of it (an error when it has more than maxBytes by now).
Result<std::string> readOpened(const std::string& path, int fd, std::uint64_t size, std::uint64_t maxBytes, bool whole)
{
    std::string contents;
    contents.reserve(static_cast<std::size_t>(std::min(size, maxBytes)));
    char buffer[65536];
    for (;;) {
        std::size_t wanted = sizeof buffer;
        if (!whole) {
            if (contents.size() == maxBytes)
                return contents;
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, maxBytes - contents.size()));
        }
        const ssize_t n = ::pread(fd, buffer, wanted, static_cast<off_t>(contents.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failed{readErrorText(path, errno)};
        }
        if (n == 0)
            return contents;
        // The file may grow while it is read.
        if (contents.size() + static_cast<std::size_t>(n) > maxBytes)
            return Failed{tooLargeText(path)};
        contents.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

OpenedFile::OpenedFile(std::string path, int descriptor, std::uint64_t size)
    : m_path(std::move(path))
    , m_descriptor(descriptor)
    , m_size(size)
{
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_size(other.m_size)
{
}

OpenedFile::~OpenedFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Result<std::string> OpenedFile::readStart(std::uint64_t maxBytes) const
{
    return readOpened(m_path, m_descriptor, m_size, maxBytes, false);
}

Result<std::string> OpenedFile::readAll(std::uint64_t maxBytes) const
{
    return readOpened(m_path, m_descriptor, m_size, maxBytes, true);
}

Result<OpenedFile> openRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    auto fail = [](std::string text) { return Failed{std::move(text)}; };
    if (path.empty())
        return fail("No file was named.");
    // A look first, so that a device is not even opened (opening one may have effects of its own).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(openErrorText(path, errno));
    if (!S_ISREG(st.st_mode))
        return fail(notRegularFileText(path, st.st_mode));
    // The path may name something else by now: O_NONBLOCK keeps a named pipe without a writer
    // from blocking the open, and fstat tells what was really opened.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return fail(openErrorText(path, errno));
    OpenedFile file(path, descriptor, 0);
    if (::fstat(file.descriptor(), &st) != 0)
        return fail(readErrorText(path, errno));
    if (!S_ISREG(st.st_mode))
        return fail(notRegularFileText(path, st.st_mode));
    const int flags = ::fcntl(file.descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(file.descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(readErrorText(path, errno));
    file.m_size = static_cast<std::uint64_t>(st.st_size);
    if (file.m_size > maxBytes)
        return fail(tooLargeText(path));
    return file;
}

Result<std::string> readWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    const auto file = openRegularFile(path, maxBytes);
    if (!file)
        return Failed{file.why()};
    return file->readAll(maxBytes);
}

Result<std::string> readFileStart(const std::string& path, std::uint64_t maxBytes)
{
    const auto file = openRegularFile(path, std::numeric_limits<std::uint64_t>::max());
    if (!file)
        return Failed{file.why()};
    return file->readStart(maxBytes);
}
