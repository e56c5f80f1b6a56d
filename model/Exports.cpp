/*
 * Makes export pictures, their PNG bytes and the names and paths of their files. Previews are
 * brought up to date by exportPreview; PngCache then compares them with the clones it kept and
 * encodes only those whose pixels or mask differ.
 */
#include "model/Exports.h"

#include "platform/process/Parallel.h"

#include <algorithm>
#include <stdexcept>

namespace Exports {

namespace {

// True when the two pictures share their pixels and their masks' (or neither has a mask).
bool sharesPixelsAndMask(const Picture& a, const Picture& b)
{
    if (!a.sharesPixelsWith(b))
        return false;
    const Picture* maskA = a.mask().get();
    const Picture* maskB = b.mask().get();
    // If either mask is missing, the pointers are equal only when both are null, so a masked
    // picture never matches an unmasked one.
    return maskA && maskB ? maskA->sharesPixelsWith(*maskB) : maskA == maskB;
}

} // namespace

const PicturePtr& exportPreview(ImageItem& item, const SettingsState& settings)
{
    // Static, so that the returned reference stays valid after the call.
    static const PicturePtr none;
    if (!item.hasData())
        return none;
    item.drawMasks(settings);
    return item.preview();
}

PicturePtr exportPicture(ImageItem& item, const SettingsState& settings)
{
    const PicturePtr& preview = exportPreview(item, settings);
    return preview ? preview->clone() : nullptr;
}

Bytes encodePng(const Picture& picture, PngForm form)
{
    if (form == PngForm::Embedded)
        return Png::encodeWithMask(picture, picture.mask().get(), -1.0, Png::QuickEncoding);
    return Png::encodeWithMask(picture, picture.mask().get());
}

SharedBytes PngCache::kept(std::size_t index, const Picture& preview, PngForm form) const
{
    const Entry& entry = m_entries.at(index);
    if (!entry.preview || !sharesPixelsAndMask(*entry.preview, preview))
        return nullptr;
    // Still null when only the other form has been made for this preview.
    return entry.png[static_cast<std::size_t>(form)];
}

std::vector<SharedBytes> PngCache::pngs(std::span<const std::size_t> indexes, std::span<const PicturePtr> previews,
                                        PngForm form)
{
    if (indexes.size() != previews.size())
        throw std::invalid_argument("one preview for each icon");
    std::vector<SharedBytes> out(indexes.size());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < indexes.size(); ++i)
        if (!(out[i] = kept(indexes[i], *previews[i], form)))
            missing.push_back(i);
    // Each task writes only its own slot of out. The cache entries are changed afterwards, outside
    // the parallel loop.
    Parallel::forEach(missing.size(), [&](std::size_t m, unsigned) {
        out[missing[m]] = std::make_shared<const Bytes>(encodePng(*previews[missing[m]], form));
    });
    for (const std::size_t i : missing) {
        Entry& entry = m_entries[indexes[i]];
        // A new preview replaces the whole entry, dropping both forms, as both were made of the
        // old pixels. For an unchanged preview the other form's bytes stay.
        if (!entry.preview || !sharesPixelsAndMask(*entry.preview, *previews[i]))
            entry = Entry{previews[i]->clone(), {}};
        entry.png[static_cast<std::size_t>(form)] = out[i];
    }
    return out;
}

std::string createImageFileName(std::int32_t width, std::int32_t height, std::string_view prefix)
{
    return std::string(prefix) + "-image-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

bool isUsablePrefix(std::string_view prefix)
{
    // The largest size gives the longest name: "-image-512x512.png" takes 18 bytes, which leaves
    // 237 of the 255 for the prefix.
    const std::int32_t largest = *std::max_element(IconSizes.begin(), IconSizes.end());
    return !prefix.empty() && prefix != "." && prefix != ".." && prefix.find('/') == std::string_view::npos &&
           createImageFileName(largest, largest, prefix).size() <= MaxFileNameBytes;
}

std::string fileInFolder(const std::string& folder, std::string_view name)
{
    // A string_view can hold a zero byte, at which a system call taking a C string would end the
    // path early and name another file.
    if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return {};
    if (!folder.empty() && folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

} // namespace Exports
