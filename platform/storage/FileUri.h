#pragma once
#include <optional>
#include <string>
#include <string_view>

// The local path a "file:" URI names, as the bytes of the path: "file:///home/me/a%20b.png"
// gives "/home/me/a b.png". The %XX escapes are decoded byte for byte, so a folder whose name
// is not UTF-8 text is named too. The URI's host must be empty, "localhost" or hostName (any
// letter case); "file:/path" without a host is taken as well. Nothing for any other URI:
// another scheme or host, a relative path, a broken escape, an escaped zero byte, a query or a
// fragment.
std::optional<std::string> localPathOfFileUri(std::string_view uri, std::string_view hostName);

// The same for the URI of a file in a folder, read as its writer meant it. Most programs escape
// the path as above (pcmanfm, Caja); some write it as it is (rox-filer), where "%", "#", "?" and
// spaces are parts of names: "file://host/tmp/pct%41/Logo.png" names a file in the folder
// "pct%41". The path as written is taken when the folder it names exists, the decoded one
// otherwise, so that the path names the folder that is there.
std::optional<std::string> localPathOfFileUriInFolder(std::string_view uri, std::string_view hostName);

// The name of this machine (gethostname); empty when it cannot be had.
std::string localHostName();
