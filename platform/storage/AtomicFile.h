#pragma once
#include "platform/base/Result.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Whether a save looks for the leftovers of saves cut short. Looking lists the file's folder:
// cheap beside a document, dear in a cache folder of tens of thousands of files.
enum class Leftovers { Remove, Keep };

// Writes bytes to path so that the file is either the complete new one or left untouched.
// A path that is a symbolic link (or a chain of them) is followed: the file it points to is
// replaced and the link stays. The bytes go to a hidden temporary file in the real file's
// folder, named with the program's mark (".name.<program>-XXXXXX"), are flushed to disk, and
// the temporary file is renamed over the real one; the folder is then flushed too, so that a
// completed save survives a power cut. The temporary file is locked (flock) from its making to
// its rename, and a save removes the temporary files of the same name that saves cut short (a
// killed program, a power cut) left behind, unless told to keep them (Leftovers::Keep): only
// unlocked regular files of the user's own whose names carry the mark. Other hidden files
// beside the file (".name.backup", another program's ".name.a1B2c3") always stay.
// An existing file keeps its permission bits; a new one gets 0666 less the umask, as any new
// file. Something other than a regular file (a folder, a named pipe, a device) is not
// replaced, and neither is a read-only file (isReadOnlyFile), although the rename would need
// only the folder's permission. Fails with a sentence for the user that names the file by its
// name when anything fails; the old file is then unchanged and no temporary file is left.
Result<void> writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 Leftovers leftovers = Leftovers::Remove);

// True when path (links followed) is an existing regular file that a save must leave alone:
// one this process may not write, or one without any write permission bit, which keeps it
// from root too, as editors treat it.
bool isReadOnlyFile(const std::string& path);

// Writes bytes to a new file in folder under the first of the names name(0), name(1), … that
// is free, and never replaces anything: the complete file is written and flushed under a
// hidden temporary name first (as writeFileAtomically does), then given the name only if no
// file, folder or link holds it at that moment, else the next name. A new file gets 0666 less
// the umask. Returns the name given. Fails with a sentence for the user naming the first name
// when the folder cannot be written; nothing is then left.
Result<std::string> writeNewFileAtomically(const std::string& folder,
                                           const std::function<std::string(std::uint32_t)>& name,
                                           std::span<const std::uint8_t> bytes);
