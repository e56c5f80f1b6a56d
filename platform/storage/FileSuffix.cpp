/*
 * Tests, adds and checks the type suffix of a path's last component, working on the text alone
 * without a look at the disk. The other two functions rely on hasSuffix, so a name that withSuffix
 * leaves as it is also counts as suffixed for the refusal text.
 */
#include "platform/storage/FileSuffix.h"

#include <algorithm>
#include <cctype>

bool hasSuffix(std::string_view path, std::string_view suffix)
{
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    // Ensures a byte before the tail, so the index of the dot below cannot wrap around.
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

std::string unusableNameText(std::string_view path, std::string_view suffix)
{
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const bool suffixed = !suffix.empty() && hasSuffix(name, suffix);
    // With the suffix "qlr", "..qlr" leaves the stem "." and is refused, while "a.qlr" leaves "a"
    // and passes.
    const std::string_view stem = suffixed ? name.substr(0, name.size() - suffix.size() - 1) : name;
    if (stem.find_first_not_of('.') != std::string_view::npos)
        return {};
    if (name.empty())
        return "The file has no name.";
    std::string text = "\u201C";
    text += name;
    if (!suffixed)
        return text + "\u201D is not a name for a file.";
    text += "\u201D has no name before its suffix \u201C.";
    text += name.substr(name.size() - suffix.size());
    return text + "\u201D.";
}
