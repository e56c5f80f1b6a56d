#pragma once
#include <string>
#include <string_view>

// The suffix of a file type at the end of a file name: "." and the type's suffix, "qlr" for a
// document. Letter case does not matter ("Icons.QLR" ends in the suffix "qlr").

// Whether the file name at the end of path ends in "." and suffix.
bool hasSuffix(std::string_view path, std::string_view suffix);

// path with "." and suffix added unless its name ends in them already, whatever other dots the
// name holds: "Icons.Final" gives "Icons.Final.qlr", "x.v2" gives "x.v2.png". An empty suffix
// adds nothing. Empty when path names no file (it is empty or ends in "/").
std::string withSuffix(const std::string& path, std::string_view suffix);

// Why a save may not take the file name at the end of path (its suffix added as withSuffix
// adds it), as a sentence for the user; empty when it may. A name needs something other than
// dots before "." and suffix: an empty name, and a name that is only the suffix (".qlr",
// which would make a hidden file that has no name of its own), are refused.
std::string unusableNameText(std::string_view path, std::string_view suffix);
