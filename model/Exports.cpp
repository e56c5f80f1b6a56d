#include "model/Exports.h"

#include "imaging/IconSizes.h"

#include <algorithm>

namespace Exports {

PicturePtr exportPicture(ImageItem& item, const SettingsState& settings)
{
    if (!item.hasData())
        return nullptr;
    item.drawMasks(settings);
    const PicturePtr& preview = item.preview();
    return preview ? preview->clone() : nullptr;
}

std::string createImageFileName(std::int32_t width, std::int32_t height, std::string_view prefix)
{
    return std::string(prefix) + "-image-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

bool isUsablePrefix(std::string_view prefix)
{
    const std::int32_t largest = *std::max_element(IconSizes.begin(), IconSizes.end());
    return !prefix.empty() && prefix != "." && prefix != ".." && prefix.find('/') == std::string_view::npos &&
           createImageFileName(largest, largest, prefix).size() <= MaxFileNameBytes;
}

std::string fileInFolder(const std::string& folder, std::string_view name)
{
    if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return {};
    if (!folder.empty() && folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

} // namespace Exports
