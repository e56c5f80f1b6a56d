#include "ImageItem.h"

#include <algorithm>

ImageItem::ImageItem(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}

ImageItem::ImageItem(const PicturePtr& picture, const PicturePtr& maskPicture)
{
    if (!picture)
        return;
    setImage(picture);
    m_width = picture->width();
    m_height = picture->height();
    m_mask = maskPicture ? maskPicture : Picture::create(m_width, m_height);
}

void ImageItem::setImage(const PicturePtr& picture)
{
    if (!picture) {
        clear();
        m_original.reset();
        m_hasData = false;
    } else {
        picture->removeMask();
        mImage = picture;
        if (!m_original)
            m_original = picture->clone();
        if (mFlash) {
            // The flash follows the new picture: made again as its copy, so that no pixel of
            // the earlier picture stays where createFlashImage does not paint (beyond the
            // item's area), then painted.
            setFlash(nullptr);
            createFlashImage(flashThreshold, flashShowColor);
        }
        m_hasData = true;
    }
    dirty = true;
}

const PicturePtr& ImageItem::flash()
{
    if (!mFlash && mImage)
        setFlash(mImage->clone());
    return mFlash;
}

void ImageItem::drawMasks(const SettingsState& settings)
{
    if (!dirty || !m_hasData)
        return;
    m_mask = conv.createMask(static_cast<Converter::ConverterType>(settings.converter), mImage, settings.fill,
                             settings.depth, static_cast<double>(settings.transparency));
    drawPreview();
    dirty = false; // only now: an interrupted computation runs again at the next call
}

void ImageItem::update(const SettingsState& settings)
{
    if (m_hasData)
        drawMasks(settings);
}

Bytes ImageItem::getPNGData(const SettingsState& settings)
{
    if (!m_hasData)
        return {};
    drawMasks(settings);
    if (!m_preview)
        return {};
    return Png::encodeWithMask(*m_preview, m_preview->ensureMask().get(), -1.0);
}

void ImageItem::createFlashImage(std::int32_t threshold, Color color)
{
    if (!mImage)
        return;
    flashThreshold = threshold;
    flashShowColor = color & 0xFFFFFFu;
    const Picture& source = *mImage;
    // A flash picture made from an earlier working picture of another size is made again.
    if (mFlash && (mFlash->width() != source.width() || mFlash->height() != source.height()))
        setFlash(nullptr);
    Picture& target = *flash();
    // The item's area, as far as the working picture covers it.
    const std::int32_t w = std::min(m_width, source.width());
    const std::int32_t h = std::min(m_height, source.height());
    for (std::int32_t y = 0; y < h; ++y) {
        const Color* s = source.row(y);
        Color* t = target.row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            const Color c = s[x];
            if (c == White)
                t[x] = White;
            else
                t[x] = lightness(c) >= threshold ? flashShowColor : c;
        }
    }
}

void ImageItem::drawPreview()
{
    if (!mImage)
        return;
    if (m_mask && mImage->width() == m_width && mImage->height() == m_height) {
        // The working picture covers the item's area exactly: the preview is the picture over
        // its mask, so it shares their pixels instead of drawing them.
        if (!m_preview) {
            m_preview = mImage->clone();
            m_preview->setMask(m_mask->clone());
        } else {
            m_preview->sharePixelsOf(*mImage);
            m_preview->ensureMask()->sharePixelsOf(*m_mask);
        }
        return;
    }
    if (!m_preview)
        m_preview = Picture::createForOverwrite(m_width, m_height);
    // Cleared first (white, fully transparent), so that nothing of an earlier picture survives
    // where the working picture does not reach.
    m_preview->fill(White);
    Picture& previewMask = *m_preview->ensureMask();
    previewMask.fill(White);
    m_preview->drawPicture(*mImage, 0, 0);
    if (m_mask) {
        previewMask.drawPicture(*m_mask, 0, 0);
    } else {
        // No mask (an unknown converter type): the picture counts as fully opaque.
        const std::int32_t w = std::min(previewMask.width(), mImage->width());
        const std::int32_t h = std::min(previewMask.height(), mImage->height());
        for (std::int32_t y = 0; y < h; ++y)
            std::fill(previewMask.row(y), previewMask.row(y) + w, Black);
    }
}

void ImageItem::installFlashImage(std::int32_t threshold)
{
    if (!mImage)
        return;
    createFlashImage(threshold, White);
    setImage(flash()->clone());
    dirty = true;
}

void ImageItem::reset()
{
    clear();
    setImage(m_original);
}

void ImageItem::clear()
{
    setFlash(nullptr);
    mImage.reset();
    m_mask.reset();
    m_preview.reset();
}
