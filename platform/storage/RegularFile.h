#pragma once
#include "platform/base/Result.h"

#include <cstdint>
#include <string>

// Reads the whole of a regular file. Only a regular file is opened, and what the path names is
// checked before anything can block: a named pipe, a device, a socket or a folder is refused
// with a sentence that says what it is ("“x” is a named pipe, not a regular file."). Fails with
// a sentence for the user that names the file by its name when the file cannot be read or is
// larger than maxBytes.
Result<std::string> readWholeFile(const std::string& path, std::uint64_t maxBytes);

// Reads the start of a regular file: its first maxBytes bytes, or all of a shorter file. The
// file is checked and opened as readWholeFile does it, with the same errors.
Result<std::string> readFileStart(const std::string& path, std::uint64_t maxBytes);
