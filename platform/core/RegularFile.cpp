#include "RegularFile.h"

#include "FileMessages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string openErrorText(const std::string& path, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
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

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads a regular file up to maxBytes; a longer file is an error when whole is set, and is
// cut at maxBytes otherwise.
bool readRegularFile(const std::string& path, std::string* contents, std::uint64_t maxBytes, bool whole,
                     std::string* error)
{
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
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
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        return fail(openErrorText(path, errno));
    if (::fstat(file.fd, &st) != 0)
        return fail(readErrorText(path, errno));
    if (!S_ISREG(st.st_mode))
        return fail(notRegularFileText(path, st.st_mode));
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(readErrorText(path, errno));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (whole && size > maxBytes)
        return fail(tooLargeText(path));

    contents->clear();
    contents->reserve(static_cast<std::size_t>(std::min(size, maxBytes)));
    char buffer[65536];
    for (;;) {
        std::size_t wanted = sizeof buffer;
        if (!whole) {
            if (contents->size() == maxBytes)
                return true;
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, maxBytes - contents->size()));
        }
        const ssize_t n = ::read(file.fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(readErrorText(path, errno));
        }
        if (n == 0)
            return true;
        // The file may grow while it is read.
        if (contents->size() + static_cast<std::size_t>(n) > maxBytes)
            return fail(tooLargeText(path));
        contents->append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

bool readWholeFile(const std::string& path, std::string* contents, std::uint64_t maxBytes, std::string* error)
{
    return readRegularFile(path, contents, maxBytes, true, error);
}

bool readFileStart(const std::string& path, std::string* contents, std::uint64_t maxBytes, std::string* error)
{
    return readRegularFile(path, contents, maxBytes, false, error);
}
