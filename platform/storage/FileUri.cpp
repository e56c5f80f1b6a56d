/*
 * Turns a "file:" URI into a local path, or into nothing when it names none here. pathAsWritten
 * strips the scheme and host and returns a view into the caller's text. localPathOfFileUri decodes
 * the escapes in it, while localPathOfFileUriInFolder first asks the disk whether the folder
 * exists undecoded.
 */
#include "platform/storage/FileUri.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool sameLetters(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path part of a local file URI, as written: what follows "file:" and the host.
std::optional<std::string_view> pathAsWritten(std::string_view uri, std::string_view hostName)
{
    constexpr std::string_view Scheme = "file:";
    if (uri.size() < Scheme.size() || !sameLetters(uri.substr(0, Scheme.size()), Scheme))
        return std::nullopt;
    std::string_view rest = uri.substr(Scheme.size());
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // An empty hostName is left out of the comparison, leaving the empty host and "localhost"
        // as the accepted ones.
        if (!host.empty() && !sameLetters(host, "localhost") && !(!hostName.empty() && sameLetters(host, hostName)))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    return rest;
}

} // namespace

std::optional<std::string> localPathOfFileUri(std::string_view uri, std::string_view hostName)
{
    const std::optional<std::string_view> path = pathAsWritten(uri, hostName);
    if (!path || path->find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = *path;
    std::string decoded;
    decoded.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        // "%20" gives 2 and 0, so 2 * 16 + 0 = 32, a space. A "%2" that ends the text gives -1 and
        // refuses the URI.
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<std::string> localPathOfFileUriInFolder(std::string_view uri, std::string_view hostName)
{
    const std::optional<std::string_view> written = pathAsWritten(uri, hostName);
    if (!written)
        return std::nullopt;
    // A file in the root has its last slash at 0; the minimum of 1 keeps "/" as its folder instead
    // of an empty text.
    const std::string_view folder = written->substr(0, std::max<std::size_t>(written->find_last_of('/'), 1));
    std::error_code error;
    // A zero byte would cut the path short in the system call. The error argument makes a failed
    // lookup count as "no folder" instead of throwing.
    if (written->find('\0') == std::string_view::npos && fs::is_directory(fs::path(folder), error))
        return std::string(*written);
    return localPathOfFileUri(uri, hostName);
}

std::string localHostName()
{
    // Zeroed, with the last byte held back from gethostname, so that the name is terminated even
    // when it was cut.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}
