#include "canvas/IconCanvas.h"

#include "model/Document.h"
#include "platform/gui/PictureFile.h"
#include "platform/pixels/PngCodec.h"
#include "support/DocumentPictures.h"
#include "support/GuiTestApp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr QRgb Ground = 0xFFD6E0EE;
constexpr QRgb Frame = 0xFFCECECE;
constexpr QRgb PlaceholderGround = 0xFFC8C8C8;
constexpr QRgb PlaceholderText = 0xFF999999;

// The index of the icon of a size.
std::size_t iconOf(std::int32_t side)
{
    return static_cast<std::size_t>(std::find(IconSizes.begin(), IconSizes.end(), side) - IconSizes.begin());
}

// A document-window stand-in holding one opened 514 x 514 canvas at (20, 50), and a document
// that outlives the canvas's use of it.
struct CanvasFixture : ::testing::Test {
    std::unique_ptr<Document> document = std::make_unique<Document>();
    QWidget window;
    IconCanvas* canvas = nullptr;

    void SetUp() override
    {
        window.resize(600, 600);
        window.setWindowTitle(QStringLiteral("Logo"));
        canvas = new IconCanvas(&window);
        canvas->setGeometry(20, 50, 514, 514);
        canvas->Event_Open();
    }

    // The canvas shows a new document of these settings.
    void newDocument(const SettingsState& settings = MaskSettings::defaults())
    {
        canvas->setDocument(nullptr);
        document = std::make_unique<Document>(settings);
        canvas->setDocument(document.get());
    }

    // The icon of the picture's size holds it, and is on show.
    void show(const PicturePtr& picture)
    {
        if (canvas->document() != document.get())
            canvas->setDocument(document.get());
        const std::size_t index = iconOf(picture->width());
        DocumentPictures::put(*document, index, picture);
        document->selectIcon(index);
    }
    // The empty icon of that size is on show.
    void showEmpty(std::int32_t side)
    {
        if (canvas->document() != document.get())
            canvas->setDocument(document.get());
        document->selectIcon(iconOf(side));
    }

    QRgb at(int x, int y) const { return canvas->display().pixel(x, y); }

    // Counts the pixels of one colour in a band of rows.
    int countInRows(QRgb colour, int top, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < canvas->display().width(); ++x)
                n += at(x, y) == colour;
        return n;
    }
};

TEST_F(CanvasFixture, OpeningMakesTheDisplayAndSetsGrayscaleEdgeBlend)
{
    EXPECT_EQ(canvas->display().size(), QSize(514, 514));
    // Without a document, the masks are those of a new document.
    EXPECT_EQ(canvas->maskSettings().converter,
              static_cast<std::int32_t>(Converter::ConverterType::grayScaleEdgeBlend));
    EXPECT_EQ(canvas->maskSettings().depth, 0); // the row "1"
    EXPECT_EQ(canvas->maskSettings().transparency, 50);
    EXPECT_FALSE(canvas->pasteEnabled());
}

TEST_F(CanvasFixture, WithoutAnIconItShowsThePlaceholderAndLoadingChangesItsText)
{
    canvas->update();
    EXPECT_EQ(at(0, 0), Frame);
    EXPECT_EQ(at(513, 513), Frame);
    EXPECT_EQ(at(1, 1), PlaceholderGround);
    EXPECT_EQ(at(256, 400), PlaceholderGround);
    // The text sits above the middle line (its baseline) and nowhere far below it.
    EXPECT_GT(countInRows(PlaceholderText, 200, 257), 50);
    EXPECT_EQ(countInRows(PlaceholderText, 280, 513), 0);
    const QImage dropText = canvas->display().copy();

    canvas->setLoadingQuery([] { return true; });
    canvas->update();
    EXPECT_NE(canvas->display(), dropText);
    EXPECT_GT(countInRows(PlaceholderText, 200, 257), 50);

    // An icon that holds no picture shows the same placeholder.
    canvas->setLoadingQuery({});
    showEmpty(512);
    EXPECT_EQ(canvas->display(), dropText);
}

TEST_F(CanvasFixture, IconsAreCentredOnTheGroundInsideTheFrame)
{
    show(Picture::create(16, 16, 0xFF0000));
    EXPECT_EQ(at(249, 249), 0xFFFF0000u);
    EXPECT_EQ(at(264, 264), 0xFFFF0000u);
    EXPECT_EQ(at(248, 249), Ground);
    EXPECT_EQ(at(265, 265), Ground);
    EXPECT_EQ(at(0, 200), Frame);

    show(Picture::create(512, 512, 0x00FF00));
    EXPECT_EQ(at(1, 1), 0xFF00FF00u);
    EXPECT_EQ(at(512, 512), 0xFF00FF00u);
    EXPECT_EQ(at(513, 1), Frame);
}

TEST_F(CanvasFixture, PreviewGroundIsPlainWithoutABackgroundAndKeepsNoStalePixels)
{
    show(Picture::create(512, 512, 0x0000FF));
    canvas->setImageType(ImageItem::ImageType::preview); // a blue icon everywhere inside the frame

    // An empty icon in the preview view: a plain ground and the frame, no text, nothing left
    // of the blue icon.
    showEmpty(16);
    EXPECT_EQ(countInRows(Ground, 1, 513), 512 * 512);
    EXPECT_EQ(at(0, 0), Frame);

    // A background smaller than the canvas is centred on the plain ground.
    canvas->setPreviewBackground(Picture::create(100, 100, 0x123456));
    EXPECT_EQ(at(207, 207), 0xFF123456u);
    EXPECT_EQ(at(306, 306), 0xFF123456u);
    EXPECT_EQ(at(206, 206), Ground);

    // The preview of a picture with its mask is blended over the background: white border
    // pixels become transparent and show the background.
    auto pic = Picture::create(16, 16, White);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            pic->setPixel(x, y, 0xFF0000);
    // A document of the flat converter, whose settings the canvas computes the masks with.
    newDocument({true, static_cast<std::int32_t>(Converter::ConverterType::flat), 0, 50});
    show(pic);
    EXPECT_EQ(at(249, 249), 0xFF123456u);
    EXPECT_EQ(at(249 + 8, 249 + 8), 0xFFFF0000u);
}

TEST_F(CanvasFixture, FocusTurnsTheFrameBlackAndBack)
{
    show(Picture::create(16, 16, 0xFF0000));
    int got = 0;
    QObject::connect(canvas, &IconCanvas::GotFocus, [&] { ++got; });
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(canvas, &in);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(at(0, 0), 0xFF000000u);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(canvas, &out);
    EXPECT_EQ(at(0, 0), Frame);
}

TEST_F(CanvasFixture, ScrollBarsArePlacedInsideTheCanvasAndHidden)
{
    auto* h = new QScrollBar(Qt::Horizontal, canvas);
    auto* v = new QScrollBar(Qt::Vertical, canvas);
    h->resize(100, 16);
    v->resize(16, 100);
    canvas->setScrollbars(h, v);
    EXPECT_EQ(QRect(h->mapTo(&window, QPoint(0, 0)), h->size()), QRect(21, 547, 497, 16));
    EXPECT_EQ(QRect(v->mapTo(&window, QPoint(0, 0)), v->size()), QRect(517, 51, 16, 497));
    EXPECT_EQ(h->maximum(), 498);
    EXPECT_EQ(v->maximum(), 498);
    EXPECT_EQ(h->pageStep(), 20);
    EXPECT_TRUE(h->isHidden());
    EXPECT_TRUE(v->isHidden());

    EXPECT_FALSE(canvas->Event_MouseWheel(0, 3));
    EXPECT_EQ(v->value(), 3);
    EXPECT_EQ(h->value(), 0);
}

TEST_F(CanvasFixture, DragDataIsThePngOfTheIconAndNoFileLink)
{
    EXPECT_EQ(canvas->makeDragData(), nullptr); // no icon

    auto pic = Picture::create(16, 16, White);
    pic->setPixel(8, 8, 0x00FF00);
    // A document of the flat converter, whose settings the canvas computes the masks with.
    newDocument({true, static_cast<std::int32_t>(Converter::ConverterType::flat), 0, 50});
    show(pic);

    const auto data = canvas->makeDragData();
    ASSERT_NE(data, nullptr);
    // Neither a file link (which file managers would take over the direct save, and then ask to
    // replace) nor an image of every format Qt writes.
    EXPECT_FALSE(data->hasUrls());
    const QStringList types = data->formats();
    for (const QString& type : types)
        EXPECT_TRUE(type == "image/png" || type == "application/octet-stream" || type == PictureMimeType)
            << type.toStdString();
    // The PNG file of the export picture, as the picture and as the data of a direct save.
    const QByteArray bytes = data->data("image/png");
    EXPECT_EQ(data->data("application/octet-stream"), bytes);
    const auto decoded = Png::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               static_cast<std::size_t>(bytes.size())))
                             .valueOr(nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 16);
    EXPECT_EQ(decoded->pixel(8, 8), 0x00FF00u);
    ASSERT_NE(decoded->mask(), nullptr);
    EXPECT_EQ(decoded->mask()->pixel(0, 0), White); // transparent corner
    // The icon's own picture, for a drop on a document window.
    EXPECT_TRUE(data->hasFormat(PictureMimeType));
}

} // namespace
