#pragma once
#include "imaging/Converter.h"
#include "imaging/MaskSettings.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>

// One icon size of a document: the working picture the user put in, a copy of the first
// picture it received (for resetting), the mask computed from the working picture, the
// near-white flash picture and the preview (the working picture over the icon's area with the
// mask as its own mask), which is the icon's export picture.
//
// The mask is computed lazily: a new picture, a near-white conversion or a changed setting
// only marks the item dirty; drawMasks recomputes mask and preview when somebody needs them.
//
// Pictures are shared: image() is the very picture that was assigned. The item never draws
// into its working picture or into original(). Its other pictures are clones that share pixels
// until one side writes: original() and the flash picture share the working picture's, and
// the preview of a working picture of the item's size shares the working picture's and the
// mask's.
class ImageItem {
public:
    // Which of the item's pictures a viewer wants.
    enum class ImageType : std::int32_t { image = 0, mask = 1, flash = 2, preview = 3 };

    // An empty item of the given icon size.
    ImageItem(std::int32_t width, std::int32_t height);
    // An item holding picture, its size taken from the picture, with maskPicture as its mask
    // (a new white picture when there is none). A null picture gives an empty item of size 0.
    ImageItem(const PicturePtr& picture, const PicturePtr& maskPicture);

    ImageItem(const ImageItem&) = delete;
    ImageItem& operator=(const ImageItem&) = delete;

    std::int32_t width() const noexcept { return m_width; }
    std::int32_t height() const noexcept { return m_height; }
    // The last computed mask; null before the first drawMasks and for an invalid converter type.
    const PicturePtr& mask() const noexcept { return m_mask; }
    // The item's position in its document's icon list; the item itself never reads it.
    std::int32_t index() const noexcept { return m_index; }
    void setIndex(std::int32_t index) noexcept { m_index = index; }
    bool hasData() const noexcept { return m_hasData; }
    // A clone of the first picture received since the item was made or last emptied.
    const PicturePtr& original() const noexcept { return m_original; }
    // The export picture, made at the item's size by the first drawMasks.
    const PicturePtr& preview() const noexcept { return m_preview; }

    // The working picture.
    const PicturePtr& image() const noexcept { return mImage; }
    // Stores the very picture given (after removing that picture's own mask), or empties the
    // item and forgets original() when given null. Marks the item dirty.
    void setImage(const PicturePtr& picture);

    // The near-white flash picture, made as a copy of the working picture on first use; null on
    // an empty item.
    const PicturePtr& flash();

    // Recomputes mask and preview with the given settings when the item holds a picture and is
    // dirty; otherwise does nothing, whatever the settings. The converter is the record's
    // converter as a Converter::ConverterType.
    void drawMasks(const SettingsState& settings);
    // drawMasks, when the item holds a picture.
    void update(const SettingsState& settings);
    // PNG bytes of the preview with its mask (alpha = 255 - grey), recomputed first with the
    // settings. Empty bytes for an item without a picture.
    Bytes getPNGData(const SettingsState& settings);
    // Remakes the flash picture: the working picture with every near-white pixel (not pure
    // white, lightness at or above threshold) painted in color. Works on the part of the
    // working picture that lies within the item's area.
    void createFlashImage(std::int32_t threshold, Color color);
    // Redraws the preview from the working picture and the mask.
    void drawPreview();
    // Turns the near-white pixels white in a new working picture; original() stays.
    void installFlashImage(std::int32_t threshold);
    // Back to the first picture received (empty when there is none).
    void reset();
    void makeDirty() noexcept { dirty = true; }

private:
    void setFlash(const PicturePtr& picture) { mFlash = picture; }
    void clear();

    PicturePtr mImage;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    PicturePtr m_mask;
    bool dirty = true;
    std::int32_t m_index = 0;
    Converter conv;
    bool m_hasData = false;
    PicturePtr m_original;
    PicturePtr mFlash;
    PicturePtr m_preview;
    std::int32_t flashThreshold = 0;
    Color flashShowColor = Black;
};
