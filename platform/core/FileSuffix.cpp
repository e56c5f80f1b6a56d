/*
 * Tests for and appends file name suffixes, which are given without their dot; hasSuffix ignores
 * case, so withSuffix leaves "A.PNG" alone when asked for "png".
 */
#include "FileSuffix.h"

#include <algorithm>
#include <cctype>

bool hasSuffix(std::string_view path, std::string_view suffix)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0: the whole path is the
    // name.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    if (name.size() < suffix.size() + 1)
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return name[name.size() - suffix.size() - 1] == '.' &&
           std::equal(tail.begin(), tail.end(), suffix.begin(), suffix.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string withSuffix(const std::string& path, std::string_view suffix)
{
    if (path.empty() || path.back() == '/')
        return {};
    if (suffix.empty() || hasSuffix(path, suffix))
        return path;
    return path + "." + std::string(suffix);
}
