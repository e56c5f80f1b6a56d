#pragma once
#include <cstdint>
#include <span>
#include <string>

// Writes bytes to path so that the target is either the complete new file or left untouched:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the target. An existing target keeps its permissions; a new one gets
// 0666 less the umask, as any new file.
// Returns false and sets *error (a sentence for the user) when anything fails.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
