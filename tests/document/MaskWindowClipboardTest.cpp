#include "DocumentTestHost.h"
#include "EditTestSupport.h"

#include "canvas/IconCanvas.h"
#include "platform/gui/PictureFile.h"
#include "support/PngReadBack.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using DocumentTests::canvas;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::drop;
using DocumentTests::settings;
using DocumentTests::Window;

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
    window->setIconImage(DocumentTests::shapePicture(512, 512, 0xFF0000));
    const ImageItem& icon = *canvas(*window)->currentIcon();
    const Bytes png = document(*window).pngData(0);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> exported = PngReadback::readRgba(png, &w, &h);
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
        EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
    }

    // Cut copies the same picture, then empties the icon.
    QGuiApplication::clipboard()->setText("before");
    window->_EditCut_Action();
    EXPECT_EQ(clipboardRgba(), exported);
    EXPECT_FALSE(icon.hasData());

    // Pasted back, the icon is its picture again.
    window->_EditPaste_Action();
    ASSERT_TRUE(icon.hasData());
    EXPECT_EQ(document(*window).pngData(0), png);
}

// A red disc on white whose edge blends into the ground, so that the default converter gives
// it an edge of partial transparency.
PicturePtr blendedDisc(std::int32_t side)
{
    auto picture = Picture::create(side, side, White);
    const double centre = side / 2.0, radius = side / 3.0;
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            const double cover = std::clamp(radius + 4 - d, 0.0, 8.0) / 8.0;
            const auto mix = [cover](int c) { return static_cast<int>(std::lround(c * cover + 255 * (1 - cover))); };
            picture->row(y)[x] = rgb(mix(200), mix(30), mix(30));
        }
    return picture;
}

// Each copy, and the icon dragged out, carries the icon's own picture beside its export
// picture: pasted or dropped back into an icon of its size it is the same picture, so the
// icon exports the same PNG as before, however often it goes round.
TEST(MaskWindowClipboard, ACopyPastedOrDroppedBackExportsTheSamePicture)
{
    const std::pair<const char*, std::function<void(MaskWindow&, MaskWindow&)>> roads[] = {
        {"copy image and mask",
         [](MaskWindow& from, MaskWindow& to) {
             from._CopyImageandMask_Action();
             to._EditPaste_Action();
         }},
        {"copy image",
         [](MaskWindow& from, MaskWindow& to) {
             from._CopyImage_Action();
             to._EditPaste_Action();
         }},
        {"copy mask",
         [](MaskWindow& from, MaskWindow& to) {
             from._CopyMask_Action();
             to._EditPaste_Action();
         }},
        {"drag out",
         [](MaskWindow& from, MaskWindow& to) {
             const auto data = canvas(from)->makeDragData();
             ASSERT_NE(data, nullptr);
             drop(to, *data);
         }},
    };
    for (const auto& [what, road] : roads) {
        SCOPED_TRACE(what);
        DocumentTests::Answers answers;
        Window window;
        window->setIconImage(blendedDisc(512));
        const ImageItem& icon = *canvas(*window)->currentIcon();
        const PicturePtr picture = icon.image();
        const Bytes exported = document(*window).pngData(0);
        // Into the icon it came from, twice over; then into a new window's icon of its size.
        for (int round = 0; round < 2; ++round) {
            road(*window.w, *window.w);
            ASSERT_TRUE(*icon.image() == *picture);
            EXPECT_EQ(document(*window).pngData(0), exported);
        }
        Window other;
        road(*window.w, *other.w);
        ASSERT_NE(canvas(*other)->currentIcon()->image(), nullptr);
        EXPECT_TRUE(*canvas(*other)->currentIcon()->image() == *picture);
        EXPECT_EQ(document(*other).pngData(0), exported);
        EXPECT_TRUE(answers->questions().empty());
    }
}

// A copy pasted into an icon of another size is fitted like any picture; a picture from
// another program, which carries only its transparency, is flattened over white.
TEST(MaskWindowClipboard, OtherSizesAreFittedAndOtherProgramsPicturesFlattenedOverWhite)
{
    DocumentTests::PreferenceReset reset;
    DocumentTests::prefs().setOversizeAlwaysAskPref(false);
    Window window;
    window->setIconImage(DocumentTests::shapePicture(512, 512, 0xFF0000));
    window->_CopyImage_Action();
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(2);
    window->_EditPaste_Action();
    const PicturePtr& fitted = canvas(*window)->currentIcon()->image();
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->width(), 128);
    EXPECT_EQ(fitted->pixel(64, 64), 0xFF0000u);

    // The export picture alone: its transparent ground comes in white, its shape opaque.
    const QImage foreign = QGuiApplication::clipboard()->image();
    ASSERT_EQ(foreign.format(), QImage::Format_ARGB32);
    QImage halfWay = foreign;
    halfWay.setPixel(256, 256, qRgba(200, 30, 30, 128));
    QGuiApplication::clipboard()->setImage(halfWay);
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(0);
    window->_EditPaste_Action();
    const PicturePtr& pasted = canvas(*window)->currentIcon()->image();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->mask(), nullptr);
    EXPECT_EQ(pasted->pixel(0, 0), White);
    EXPECT_EQ(pasted->pixel(200, 200), 0xFF0000u);
    EXPECT_EQ(pasted->pixel(256, 256), overWhite(rgb(200, 30, 30), 128));
}

// A clipboard or dropped picture that cannot be taken says why, as Import does for a file, and
// changes nothing.
TEST(MaskWindowClipboard, APastedOrDroppedPictureThatCannotBeTakenSaysWhy)
{
    const QImage large(8193, 16, QImage::Format_RGB32);
    const QByteArray damaged("\x89PNG\r\n\x1a\n"
                             "damaged",
                             15);
    const std::pair<const char*, std::function<void(MaskWindow&, QMimeData*)>> roads[] = {
        {"Unable to paste the picture.",
         [](MaskWindow& w, QMimeData* data) {
             QGuiApplication::clipboard()->setMimeData(data);
             w._EditPaste_Action();
         }},
        {"Unable to open the picture.",
         [](MaskWindow& w, QMimeData* data) {
             drop(w, *data);
             delete data;
         }},
    };
    // Data of a picture type that no reader takes for one is a damaged picture of that type.
    const struct {
        const char* what;
        QString type;
        QByteArray bytes;
        QString explanation;
    } cases[] = {
        {"too large", {}, {}, "The picture is larger than 8192 x 8192 pixels."},
        {"damaged", QStringLiteral("image/png"), damaged, "The picture is damaged or incomplete."},
        {"PNG data that is none", QStringLiteral("image/png"), "plain words", "The picture is damaged or incomplete."},
        {"the program's own copy that is none", QLatin1String(PictureMimeType), "plain words",
         "The picture is damaged or incomplete."},
    };
    for (const auto& [message, road] : roads) {
        for (const auto& [what, type, bytes, explanation] : cases) {
            SCOPED_TRACE(std::string(message) + " " + what);
            DocumentTests::Answers answers;
            Window window;
            auto* data = new QMimeData;
            if (type.isEmpty())
                data->setImageData(large);
            else
                data->setData(type, bytes);
            road(*window.w, data);
            const auto messages = answers->questions(Gui::DialogKind::Message);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].message.message, message);
            EXPECT_EQ(messages[0].message.explanation, explanation);
            EXPECT_EQ(answers->beeps(), 0);
            EXPECT_FALSE(document(*window).hasIcons());
            EXPECT_FALSE(window->ContentsChanged());
            EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
        }
    }
}

TEST(MaskWindowClipboard, ACopyCarriesTheCurrentSettingsEvenBeforeTheIconWasRecomputed)
{
    Window window;
    window->setIconImage(DocumentTests::shapePicture(512, 512, 0x0000FF));
    // The settings change in the document, which marks every icon to recompute.
    SettingsState flat = document(*window).settings();
    flat.converter = static_cast<std::int32_t>(Converter::ConverterType::flat);
    document(*window).changeSettings(flat);
    window->_CopyImage_Action();
    // The exported PNG is made from the icon recomputed with the new settings.
    ImageItem fresh(512, 512);
    fresh.setImage(canvas(*window)->currentIcon()->image()->clone());
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(clipboardRgba(), PngReadback::readRgba(fresh.getPNGData(flat), &w, &h));
}

} // namespace
