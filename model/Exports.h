#pragma once
#include "imaging/ImageItem.h"
#include "platform/pixels/Picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What leaves a document as icon and picture files: which icons go into which export, the
// export picture of an icon and the names of the PNG files. The document applies them to its
// icons with its settings (Document::exportPicture, addICNSImages, setICOImages).
namespace Exports {

// The icons (indexes in IconSizes order) of an ICNS file, in the order they are added: every
// size but 24 pixels. The document's own icon is made of the same six.
inline constexpr std::array<std::size_t, 6> ICNSIndexes{0, 1, 2, 3, 4, 6};
// The icons of an ICO file: every size but 512 pixels.
inline constexpr std::array<std::size_t, 6> ICOIndexes{1, 2, 3, 4, 5, 6};

// The picture an icon exports (and copies to the clipboard): its preview, brought up to date
// with the settings first, copied pixel for pixel with its mask. Null for an icon without a
// picture.
PicturePtr exportPicture(ImageItem& item, const SettingsState& settings);

// The PNG file name of an icon: the prefix, "-image-", width, "x", height and ".png".
std::string createImageFileName(std::int32_t width, std::int32_t height, std::string_view prefix);

// The longest name, in bytes, that a file may have (Linux file systems allow 255).
inline constexpr std::size_t MaxFileNameBytes = 255;

// True when the (already trimmed) prefix of an export of all images is usable: not empty, no
// "/", and neither "." nor "..", so that every file name made with it names a file in the
// chosen folder, and short enough that the longest of those names (the largest icon's) is
// not longer than MaxFileNameBytes.
bool isUsablePrefix(std::string_view prefix);

// The path of the file name in folder; empty when there is no folder or name is no plain file
// name (empty, "." or "..", or holding "/" or a zero byte), so that the path would not name a
// file in that folder.
std::string fileInFolder(const std::string& folder, std::string_view name);

} // namespace Exports
