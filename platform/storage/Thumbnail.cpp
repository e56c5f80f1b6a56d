#include "platform/storage/Thumbnail.h"

#include "platform/base/Md5.h"
#include "platform/storage/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Thumbnail {
namespace {

// Where the first chunk after the signature and the 13-byte header chunk ends.
constexpr std::size_t AfterHeader = 8 + 4 + 4 + 13 + 4;

// A tEXt chunk: keyword, a zero byte, the text.
Bytes textChunk(std::string_view keyword, std::string_view text)
{
    Bytes data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.begin(), text.end());
    Bytes chunk;
    Png::appendChunk(chunk, "tEXt", data);
    return chunk;
}

// What failed, and the system's reason (errno).
Failed<std::string> fail(const std::string& what)
{
    return Failed{what + ": " + std::strerror(errno)};
}

// Makes every missing folder of path's parent, private to the user.
Result<void> makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("Cannot create the folder \"" + folder + "\"");
    }
    return {};
}

// Writes the thumbnail's bytes to path (write).
Result<void> writeFile(const std::string& path, const Bytes& thumbnail)
{
    if (path.empty() || path.front() != '/') {
        errno = EINVAL;
        return fail("Cannot write the thumbnail \"" + path + "\"");
    }
    if (auto made = makeFolders(path); !made)
        return made;
    // An existing thumbnail keeps its permissions through the replacement: make them private
    // first, so that the new one is never readable by others.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && ::chmod(path.c_str(), 0600) != 0)
        return fail("Cannot set the permissions of \"" + path + "\"");
    // A thumbnail folder can hold tens of thousands of files: listing it on every save would
    // cost more than the save. A thumbnail's temporary is tiny and lives for one write.
    if (auto written = writeFileAtomically(path, thumbnail, Leftovers::Keep); !written)
        return written;
    if (::chmod(path.c_str(), 0600) != 0)
        return fail("Cannot set the permissions of \"" + path + "\"");
    return {};
}

} // namespace

std::string fileUri(std::string_view absolutePath)
{
    constexpr std::string_view Kept = "-_.!~*'():@&=+$,/";
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || Kept.find(c) != std::string_view::npos) {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 0xF];
        }
    }
    return uri;
}

std::string cacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/thumbnails";
    std::string home;
    if (const char* value = std::getenv("HOME"); value && value[0] == '/')
        home = value;
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        home = user->pw_dir;
    if (home.empty())
        return {};
    return home + "/.cache/thumbnails";
}

std::string fileName(std::string_view uri)
{
    return Md5::hex(uri) + ".png";
}

Result<std::int64_t> modificationTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail("Cannot read the time of \"" + path + "\"");
    return static_cast<std::int64_t>(st.st_mtime);
}

Bytes encode(const Picture& picture, std::string_view uri, std::int64_t mtime)
{
    return encode(Png::encodeWithMask(picture, picture.mask().get(), -1.0, Png::QuickEncoding), uri, mtime);
}

Bytes encode(Bytes png, std::string_view uri, std::int64_t mtime)
{
    if (png.size() < AfterHeader)
        return png;
    Bytes text = textChunk("Thumb::URI", uri);
    const Bytes time = textChunk("Thumb::MTime", std::to_string(mtime));
    text.insert(text.end(), time.begin(), time.end());
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(AfterHeader), text.begin(), text.end());
    return png;
}

Result<void> write(const std::string& path, const Picture& picture, std::string_view uri, std::int64_t mtime)
{
    return writeFile(path, encode(picture, uri, mtime));
}

Result<void> write(const std::string& path, const Bytes& png, std::string_view uri, std::int64_t mtime)
{
    return writeFile(path, encode(png, uri, mtime));
}

} // namespace Thumbnail
