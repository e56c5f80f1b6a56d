#pragma once
#include <string>
#include <string_view>

// Pieces of the sentences that tell the user why a file could not be read or written. A file
// is named by its name in curly quotes, never by its full path.

// The last component of a path ("Icons.qlr" of "/home/a/Icons.qlr"); trailing slashes are
// ignored, and "." or an empty path names the current folder.
std::string fileNameOf(std::string_view path);

// The file's name in curly quotes: “Icons.qlr”.
std::string quotedFileName(std::string_view path);

// The sentence for a file that is no regular file, from its st_mode:
// "“Icons” is a folder, not a regular file." (or a named pipe, a device, a socket).
std::string notRegularFileText(std::string_view path, unsigned mode);

// The sentence for a file that a save refuses to replace: "“Icons.qlr” is read-only."
std::string readOnlyText(std::string_view path);

// The sentence for a file that could not be saved, with the reason when there is one:
// "“Icons.icns” could not be saved: the disk is full." or "“Icons.icns” could not be saved."
std::string saveFailedText(std::string_view path, std::string_view reason = {});

// The system's text for an errno value as part of a sentence: "input/output error".
std::string systemReason(int error);
