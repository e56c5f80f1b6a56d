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

// A regular file opened for reading as readWholeFile opens it, and its size when it was opened;
// closed with the object. Its reads leave the descriptor's offset at the start, where another
// reader of the descriptor begins.
class OpenedFile {
public:
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&&) = delete;
    ~OpenedFile();

    int descriptor() const noexcept { return m_descriptor; }
    std::uint64_t size() const noexcept { return m_size; }

    // Its first maxBytes bytes, or all of a shorter file.
    Result<std::string> readStart(std::uint64_t maxBytes) const;
    // All of it; fails when it has grown to more than maxBytes.
    Result<std::string> readAll(std::uint64_t maxBytes) const;

private:
    friend Result<OpenedFile> openRegularFile(const std::string& path, std::uint64_t maxBytes);
    OpenedFile(std::string path, int descriptor, std::uint64_t size);

    std::string m_path;
    int m_descriptor;
    std::uint64_t m_size;
};

// Opens a regular file for reading, checked and opened as readWholeFile does it, with the same
// errors, also when it is larger than maxBytes.
Result<OpenedFile> openRegularFile(const std::string& path, std::uint64_t maxBytes);
