#include "DocumentTestHost.h"
#include "EditTestSupport.h"

#include "imaging/IconCanvas.h"
#include "support/PngReadBack.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using doctest::Window;

// The clipboard's picture as straight RGBA bytes, row after row.
std::vector<std::uint8_t> clipboardRgba()
{
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 4);
    return out;
}

TEST(MaskWindowClipboard, EveryCopyPutsTheExportPictureWithItsTransparency)
{
    Window window;
    bool autoScale = false;
    window->setIconImage(doctest::shapePicture(512, 512, 0xFF0000), autoScale, true);
    ImageItem& icon = *window->getCurrentIcon();
    const Bytes png = icon.getPNGData(*window.w);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> exported = pngreadback::readRgba(png, &w, &h);
    ASSERT_EQ(w, 512u);

    const std::pair<const char*, std::function<bool()>> copies[] = {
        {"image and mask", [&] { return window->_CopyImageandMask_Action(); }},
        {"image", [&] { return window->_CopyImage_Action(); }},
        {"mask", [&] { return window->_CopyMask_Action(); }},
    };
    for (const auto& [what, copy] : copies) {
        SCOPED_TRACE(what);
        QGuiApplication::clipboard()->setText("before");
        EXPECT_TRUE(copy());
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_EQ(image.size(), QSize(512, 512));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32); // straight, not premultiplied
        // A white corner: transparent, its colour kept; the shape: opaque.
        EXPECT_EQ(image.pixel(0, 0), 0x00FFFFFFu);
        EXPECT_EQ(image.pixel(256, 256), 0xFFFF0000u);
        EXPECT_EQ(clipboardRgba(), exported);
        EXPECT_FALSE(window->ContentsChanged());
        EXPECT_FALSE(window->getUndoList().isUndoAvailable());
    }

    // Cut copies the same picture, then empties the icon.
    QGuiApplication::clipboard()->setText("before");
    window->_EditCut_Action();
    EXPECT_EQ(clipboardRgba(), exported);
    EXPECT_FALSE(icon.hasData());

    // Pasted back, the transparent ground comes in white, so it is transparent again (the
    // blended edge comes in mixed with white).
    window->_EditPaste_Action();
    ASSERT_TRUE(icon.hasData());
    EXPECT_EQ(icon.image()->pixel(0, 0), White);
    EXPECT_EQ(icon.image()->pixel(100, 100), White);
    EXPECT_EQ(icon.image()->pixel(256, 256), 0xFF0000u);
}

TEST(MaskWindowClipboard, ACopyCarriesTheCurrentSettingsEvenBeforeTheIconWasRecomputed)
{
    Window window;
    bool autoScale = false;
    window->setIconImage(doctest::shapePicture(512, 512, 0x0000FF), autoScale, true);
    ImageItem& icon = *window->getCurrentIcon();
    // The settings change, but nothing has recomputed the icon yet: its preview is stale.
    window->ImageCanvas()->currentConverter = Converter::ConverterType::flat;
    icon.makeDirty();
    window->_CopyImage_Action();
    // The exported PNG is made from the icon recomputed with the new settings.
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(clipboardRgba(), pngreadback::readRgba(icon.getPNGData(*window.w), &w, &h));
}

} // namespace
