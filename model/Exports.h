#pragma once
#include "imaging/IconSizes.h"
#include "imaging/ImageItem.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// That preview itself, not a copy; null for an icon without a picture.
const PicturePtr& exportPreview(ImageItem& item, const SettingsState& settings);

// The two PNG forms of an export picture, each with the picture's mask as straight alpha: a PNG
// file of its own (Export Image, Export All Images, a dragged icon), at zlib's default level
// with adaptive row filters, as ImageItem::getPNGData makes it; and the PNG inside an icon
// family (IconFamily) or a desktop thumbnail (Thumbnail::encode), in Png::QuickEncoding, which
// every save and export writes.
enum class PngForm { File, Embedded };

// The PNG bytes of an export picture in a form.
Bytes encodePng(const Picture& picture, PngForm form);

using SharedBytes = std::shared_ptr<const Bytes>;

// The PNG bytes of the export pictures of a document's icons, each made once for each state of
// its icon: the bytes are kept with a copy of the preview they were made of (Picture::clone,
// which shares its pixels and its mask's), and given again only while the icon's preview still
// shares both. Pixels are never written while shared, so a preview that shares them shows what
// the bytes show; and every change that gives a preview other pixels (a new picture, a mask
// computed again for new settings, an undo, a revert, a reset) makes the bytes anew.
class PngCache {
public:
    // The bytes in form of the export preview of each icon in indexes (previews[i] is icon
    // indexes[i]'s, not null): those kept for that preview, the others made side by side and
    // kept in their place.
    std::vector<SharedBytes> pngs(std::span<const std::size_t> indexes, std::span<const PicturePtr> previews,
                                  PngForm form);
    // The bytes kept for this preview of the icon at index; null when there are none.
    SharedBytes kept(std::size_t index, const Picture& preview, PngForm form) const;

private:
    struct Entry {
        PicturePtr preview; // a clone of the preview the bytes are of
        std::array<SharedBytes, 2> png;
    };
    std::array<Entry, IconCount> m_entries;
};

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
