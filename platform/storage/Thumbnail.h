#pragma once
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Desktop thumbnails of files, as the freedesktop thumbnail standard keeps them: PNG files in
// the user's thumbnails folder, one folder per size, named after the MD5 of the file's URI
// (fileName), each carrying the file's URI and modification time so that a
// file manager can tell whether the thumbnail is still valid.
namespace Thumbnail {

struct Size {
    std::string_view folder; // below the thumbnails folder
    std::int32_t side;       // the largest side a thumbnail of that folder may have
};

// The sizes written: "normal" 128, "large" 256 and "x-large" 512 pixels.
inline constexpr std::array<Size, 3> Sizes{{{"normal", 128}, {"large", 256}, {"x-large", 512}}};

// The user's thumbnails folder: "thumbnails" in $XDG_CACHE_HOME when that is an absolute path,
// else in $HOME/.cache. Empty when no home folder is known.
std::string cacheFolder();

// The file URI of an absolute path as the desktop computes it (GLib's g_filename_to_uri), which
// names the file's thumbnails: "file://" and the path's bytes, where letters, digits,
// "-_.!~*'()", ":@&=+$," and "/" stay and every other byte (UTF-8 bytes included) becomes %XX
// in capital hexadecimal digits. "/home/me/a;b[1].qlr" gives "file:///home/me/a%3Bb%5B1%5D.qlr".
std::string fileUri(std::string_view absolutePath);

// The name of the thumbnails of the file at this URI (fileUri): the MD5 of the URI in
// lower-case hexadecimal digits, and ".png".
std::string fileName(std::string_view uri);

// The file's modification time in whole seconds since the epoch, as Thumb::MTime carries it.
// Fails, saying why, when the file cannot be examined.
Result<std::int64_t> modificationTime(const std::string& path);

// PNG bytes of the picture with its mask (straight RGBA, alpha = 255 - mask grey) carrying the
// text chunks "Thumb::URI" (uri, which must be plain ASCII) and "Thumb::MTime" (mtime in
// decimal), compressed with Png::QuickEncoding: a thumbnail is written on every save.
Bytes encode(const Picture& picture, std::string_view uri, std::int64_t mtime);
// The same made of png, the picture's PNG bytes as encode compresses them, the text chunks
// put in after its image header.
Bytes encode(Bytes png, std::string_view uri, std::int64_t mtime);

// Writes a thumbnail to path: its folder and the folders above it up to the thumbnails folder
// are made private (mode 0700) where missing, the file is replaced only once all its bytes are
// written, and it is left readable by its owner alone (mode 0600). Fails, saying why, when
// anything fails; an existing thumbnail is then untouched.
Result<void> write(const std::string& path, const Picture& picture, std::string_view uri, std::int64_t mtime);
// The same with the picture's PNG bytes as encode compresses them, made already.
Result<void> write(const std::string& path, const Bytes& png, std::string_view uri, std::int64_t mtime);

} // namespace Thumbnail
