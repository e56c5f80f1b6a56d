/*
 * Builds the sentences that tell a user why a file cannot be saved, naming it by the last part of
 * its path in curly quotes. The sentence builders reach fileNameOf through quotedFileName.
 * saveFailedText adds the full stop itself, so the reason handed to it, such as systemReason's
 * fragment, should end without one.
 */
#include "platform/storage/FileMessages.h"

#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string fileNameOf(std::string_view path)
{
    // "a/b/" gives "b"; the size test keeps "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path.empty() || path == ".") {
        char buffer[4096];
        // The working folder comes back as a non-empty path other than ".", so this recursion goes
        // one level deep.
        if (::getcwd(buffer, sizeof buffer))
            return fileNameOf(buffer);
        return ".";
    }
    const auto slash = path.find_last_of('/');
    // "/" is returned whole, as nothing follows its slash.
    return std::string(slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

std::string quotedFileName(std::string_view path)
{
    return "\u201C" + fileNameOf(path) + "\u201D";
}

std::string notRegularFileText(std::string_view path, unsigned mode)
{
    // Only the file type bits matter, so a bare S_IFDIR will do.
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a named pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : nullptr;
    if (!kind)
        return quotedFileName(path) + " is not a regular file.";
    return quotedFileName(path) + " is " + kind + ", not a regular file.";
}

std::string readOnlyText(std::string_view path)
{
    return quotedFileName(path) + " is read-only.";
}

std::string saveFailedText(std::string_view path, std::string_view reason)
{
    std::string text = quotedFileName(path) + " could not be saved";
    if (!reason.empty())
        text += ": " + std::string(reason);
    return text + ".";
}

std::string systemReason(int error)
{
    std::string text = std::strerror(error);
    // "Input/output error" reads "input/output error" inside a sentence; "EOF" stays as it is.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}
