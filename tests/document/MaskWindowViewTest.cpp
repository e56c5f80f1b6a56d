/*
 * Drives a document window through its own controls and checks that canvas, size popup, segments
 * and preview background stay in step. The tests click segments or set popup rows, then read the
 * result back from the canvas, often as single pixels of its display. Where pixels matter, a
 * helper first puts a known square into the last icon and clears the change mark, so a later
 * ContentsChanged check answers for the view actions alone. Background files are listed in the
 * host before the window is made, because the first row is already chosen when it opens.
 */
#include "DocumentTestHost.h"
#include "WindowFixture.h"

#include "canvas/IconCanvas.h"
#include "controls/SegmentedControl.h"
#include "document/MaskWindow.h"
#include "files/QuillaryFile.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/PictureImage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using DocumentTests::canvas;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::put;
using DocumentTests::TestDocumentHost;
using DocumentTests::Window;

// Colours are 0xRRGGBB with nothing in the top byte, which is why shown() cuts that byte off
// before a comparison.
constexpr Color Red = 0xFF0000;
constexpr Color Green = 0x00FF00;
constexpr Color Blue = 0x0000FF;
constexpr Color Yellow = 0xFFFF00;

// A picture file of one colour.
QString writePicture(const QTemporaryDir& dir, const QString& name, Color colour)
{
    const QString path = dir.filePath(name);
    QImage image(40, 30, QImage::Format_RGB32);
    // The one-argument fromRgb ignores alpha and gives an opaque colour. PNG keeps pixels exactly,
    // so tests may compare with equality after the file is read back.
    image.fill(QColor::fromRgb(colour));
    // An ASSERT cannot stand here because it returns without a value, and this function returns
    // the path.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// The 16-pixel icon holds a red square on white; the flat converter makes the white
// transparent, so the preview shows the background around the square.
void showSmallestIconWithASquare(MaskWindow& window)
{
    auto picture = Picture::create(16, 16, White);
    // The square covers pixels 4 to 11 both ways, so (0, 0) is a white corner and (8, 8) lies
    // inside the red.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            picture->setPixel(x, y, Red);
    put(window, 6, picture);
    control<QComboBox>(window, "ConverterPopup")->setCurrentIndex(0);
    control<QComboBox>(window, "SizePopup")->setCurrentIndex(6);
    // Clears the change mark last, after the popups were set, so that what a test finds changed
    // afterwards comes from its own steps.
    document(window).markChanged(false);
}

// What the canvas shows at pixel (x, y) of the icon on show, which it draws centred.
Color shown(const MaskWindow& window, int x, int y)
{
    const IconCanvas& view = *canvas(window);
    const int side = view.currentIcon()->width();
    // The icon's top left corner in canvas coordinates. In a view 512 wide, a 16-pixel icon starts
    // at (512 - 16) / 2 = 248, so its pixel 8 is read at 256.
    const int left = (view.width() - side) / 2;
    const int top = (view.height() - side) / 2;
    return view.display().pixel(left + x, top + y) & 0xFFFFFFu;
}

// Presses the segment's real button, so the test takes the same path as a user's click instead of
// calling the window's action itself.
void clickSegment(SegmentedControl* control, int segment)
{
    control->segmentButton(segment)->click();
}

TEST(MaskWindowIconChoice, PreviousAndNextWrapAroundAndThePopupFollows)
{
    Window window;
    const QStringList rows = {"512 x 512", "256 x 256", "128 x 128", "48 x 48", "32 x 32", "24 x 24", "16 x 16"};
    // ">" seven times walks the sizes and comes back to the largest.
    for (int step = 1; step <= 7; ++step) {
        clickSegment(control<SegmentedControl>(*window, "IconSelect"), 1);
        // The window opens on index 0, so step 1 must reach index 1, step 6 index 6, and step 7
        // wraps to 7 % 7 = 0.
        const int expected = step % 7;
        EXPECT_EQ(canvas(*window)->currentIcon()->index(), expected) << "step " << step;
        EXPECT_EQ(control<QComboBox>(*window, "SizePopup")->currentText(), rows[expected]);
        // Compares addresses: the canvas must point at the document's own icon, not at a copy that
        // would miss later changes.
        EXPECT_EQ(canvas(*window)->currentIcon(), &document(*window).icons()[static_cast<std::size_t>(expected)]);
    }
    // "<" on the largest shows the smallest, then the one before it.
    clickSegment(control<SegmentedControl>(*window, "IconSelect"), 0);
    EXPECT_EQ(canvas(*window)->currentIcon()->index(), 6);
    EXPECT_EQ(control<QComboBox>(*window, "SizePopup")->currentText(), "16 x 16");
    clickSegment(control<SegmentedControl>(*window, "IconSelect"), 0);
    EXPECT_EQ(control<QComboBox>(*window, "SizePopup")->currentText(), "24 x 24");
    // The segments act as buttons: none stays selected. Choosing an icon changes nothing.
    EXPECT_EQ(control<SegmentedControl>(*window, "IconSelect")->selectedSegment(), -1);
    EXPECT_FALSE(window->ContentsChanged());
}

TEST(MaskWindowView, EachSegmentShowsItsPictureOfTheCurrentIcon)
{
    QTemporaryDir dir;
    TestDocumentHost host;
    // The host and the directory are declared before the window, so they are destroyed after it
    // and still exist while it closes.
    host.backgrounds = {writePicture(dir, "green.png", Green)};
    Window window({}, host);
    showSmallestIconWithASquare(*window.w);

    struct Row {
        int segment;
        DocumentTests::TestMaskWindow::DisplayMode mode;
        ImageItem::ImageType type;
        Color corner; // a white, so transparent, pixel
        Color centre; // a red, so opaque, pixel
    };
    // The mask shows transparent pixels white and opaque ones black, while the preview lets the
    // green background through at the corner. Segment 0 comes last so that it is reached from
    // another view: a click without effect would leave the preview standing and fail the row.
    const Row rows[] = {
        {1, DocumentTests::TestMaskWindow::DisplayMode::Mask, ImageItem::ImageType::mask, White, Black},
        {2, DocumentTests::TestMaskWindow::DisplayMode::Preview, ImageItem::ImageType::preview, Green, Red},
        {0, DocumentTests::TestMaskWindow::DisplayMode::Image, ImageItem::ImageType::image, White, Red},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.segment);
        clickSegment(control<SegmentedControl>(*window, "ModeSegment"), row.segment);
        EXPECT_EQ(window->getDisplayMode(), row.mode);
        EXPECT_EQ(canvas(*window)->currentImageType(), row.type);
        EXPECT_EQ(control<SegmentedControl>(*window, "ModeSegment")->selectedSegment(), row.segment);
        EXPECT_EQ(canvas(*window)->currentIcon()->index(), 6);
        EXPECT_EQ(shown(*window.w, 0, 0), row.corner);
        EXPECT_EQ(shown(*window.w, 8, 8), row.centre);
    }
    // A segment number the control does not have changes neither the view nor the picture.
    clickSegment(control<SegmentedControl>(*window, "ModeSegment"), 1);
    // No button exists for segment 3, so the action is called directly. Starting from the mask
    // view makes a silent fall back to segment 0 visible.
    window->ModeSegment_Action(3);
    EXPECT_EQ(window->getDisplayMode(), DocumentTests::TestMaskWindow::DisplayMode::Mask);
    EXPECT_EQ(canvas(*window)->currentImageType(), ImageItem::ImageType::mask);
    EXPECT_FALSE(window->ContentsChanged());
}

TEST(MaskWindowView, ScrollBarValuesReachTheCanvas)
{
    Window window;
    // The two values differ so that swapped axes would show. QScrollBar clamps to its range, so
    // both ranges must also reach these values.
    control<QScrollBar>(*window, "VImageScrollBar")->setValue(30);
    control<QScrollBar>(*window, "HImageScrollbar")->setValue(12);
    EXPECT_EQ(canvas(*window)->scrollY(), 30);
    EXPECT_EQ(canvas(*window)->scrollX(), 12);
    EXPECT_FALSE(window->ContentsChanged());
}

TEST(MaskWindowBackground, WithoutDesktopPicturesThePreviewLiesOnThePlainGround)
{
    TestDocumentHost host; // no backgrounds
    Window window({}, host);
    // An empty QComboBox reports index -1, and the window has to take that as no background.
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->count(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->currentIndex(), -1);
    EXPECT_EQ(canvas(*window)->currentPreviewBackground(), nullptr);
    showSmallestIconWithASquare(*window.w);
    clickSegment(control<SegmentedControl>(*window, "ModeSegment"), 2);
    EXPECT_EQ(shown(*window.w, 0, 0), IconCanvas::GroundColor);
    EXPECT_EQ(shown(*window.w, 8, 8), Red);
}

TEST(MaskWindowBackground, EachChoiceReadsItsFileAfreshAndAnUnreadableOneGivesThePlainGround)
{
    QTemporaryDir dir;
    TestDocumentHost host;
    const QString first = writePicture(dir, "a.png", Green);
    writePicture(dir, "b.png", Blue);
    const QString corrupt = dir.filePath("c.png");
    {
        // The inner scope closes the file, and so flushes it, before the window can read it.
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes begin with the real PNG signature, so the file is only found to be no picture
        // when its content is decoded.
        file.write("\x89PNG\r\n\x1a\n this is no picture");
    }
    host.backgrounds = {first, dir.filePath("b.png"), corrupt};
    Window window({}, host);
    showSmallestIconWithASquare(*window.w);
    clickSegment(control<SegmentedControl>(*window, "ModeSegment"), 2);

    // The rows are the files' names; the first is chosen when the window opens.
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->count(), 3);
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->itemText(0), "a.png");
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->itemText(2), "c.png");
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->currentIndex(), 0);
    EXPECT_EQ(shown(*window.w, 0, 0), Green);

    control<QComboBox>(*window, "PreviewPopupMenu")->setCurrentIndex(1);
    EXPECT_EQ(shown(*window.w, 0, 0), Blue);

    // The first file changed on disk: choosing it again shows what it holds now.
    writePicture(dir, "a.png", Yellow);
    // QComboBox signals only a changed index, so the step over row 1 is needed: setting row 0
    // while it was still current would trigger no new read.
    control<QComboBox>(*window, "PreviewPopupMenu")->setCurrentIndex(0);
    EXPECT_EQ(shown(*window.w, 0, 0), Yellow);

    // A file that is no picture: no background, not the one before it.
    control<QComboBox>(*window, "PreviewPopupMenu")->setCurrentIndex(2);
    EXPECT_EQ(canvas(*window)->currentPreviewBackground(), nullptr);
    EXPECT_EQ(shown(*window.w, 0, 0), IconCanvas::GroundColor);
    EXPECT_EQ(shown(*window.w, 8, 8), Red);

    // Backgrounds show in the Preview view only, and choosing one changes no document.
    control<QComboBox>(*window, "PreviewPopupMenu")->setCurrentIndex(1);
    // Row 1 is blue, so a white corner in the image view shows that the chosen background is not
    // drawn there.
    clickSegment(control<SegmentedControl>(*window, "ModeSegment"), 0);
    EXPECT_EQ(shown(*window.w, 0, 0), White);
    EXPECT_FALSE(window->ContentsChanged());
}

TEST(MaskWindowView, ViewIconAndBackgroundStayThroughPictureSettingDocumentPasteAndUndo)
{
    QTemporaryDir dir;
    TestDocumentHost host;
    host.backgrounds = {writePicture(dir, "a.png", Green), writePicture(dir, "b.png", Blue)};
    Window window({}, host);
    showSmallestIconWithASquare(*window.w);
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(3);
    clickSegment(control<SegmentedControl>(*window, "ModeSegment"), 2);
    control<QComboBox>(*window, "PreviewPopupMenu")->setCurrentIndex(1);
    // Kept to compare by pointer later: a background read again from its file would be a different
    // object, even with equal pixels.
    const PicturePtr background = canvas(*window)->currentPreviewBackground();
    ASSERT_NE(background, nullptr);

    // Run after every change below. Its failures would all report the same lines, so each call is
    // wrapped in a SCOPED_TRACE naming the step.
    const auto expectKept = [&] {
        EXPECT_EQ(canvas(*window)->currentIcon()->index(), 3);
        EXPECT_EQ(control<QComboBox>(*window, "SizePopup")->currentIndex(), 3);
        EXPECT_EQ(window->getDisplayMode(), DocumentTests::TestMaskWindow::DisplayMode::Preview);
        EXPECT_EQ(canvas(*window)->currentImageType(), ImageItem::ImageType::preview);
        EXPECT_EQ(control<SegmentedControl>(*window, "ModeSegment")->selectedSegment(), 2);
        EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->currentIndex(), 1);
        EXPECT_EQ(canvas(*window)->currentPreviewBackground(), background);
    };

    // Index 3 is the 48 x 48 icon, so pictures of that size match the icon on show.
    window->setIconImage(Picture::create(48, 48, Red));
    {
        SCOPED_TRACE("a picture put in");
        expectKept();
    }
    control<QComboBox>(*window, "EdgeDepthPopup")->setCurrentIndex(2);
    control<QCheckBox>(*window, "FillCheckBox")->setChecked(false);
    {
        SCOPED_TRACE("settings changed");
        expectKept();
    }
    QuillaryFile file;
    file.setVersion("1.0.0");
    file.setImage(Picture::create(48, 48, Blue), 48);
    file.setSettings({true, 1, 3, 20});
    window->loadData(DocumentContent::fromFile(file));
    {
        SCOPED_TRACE("a document loaded");
        expectKept();
        EXPECT_EQ(shown(*window.w, 20, 20), Blue);
    }
    // Installed before the paste so that a question asked by the paste or the undo is recorded
    // here, and the last check can demand that there was none.
    auto answers = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scoped(answers);
    QGuiApplication::clipboard()->setImage(Gui::toQImage(*Picture::create(48, 48, Yellow)));
    window->_EditPaste_Action();
    {
        SCOPED_TRACE("a picture pasted");
        expectKept();
        EXPECT_EQ(shown(*window.w, 20, 20), Yellow);
    }
    // Undo must return to the blue picture of the loaded document, not to the red one put in
    // before loading.
    window->_EditUndo_Action();
    {
        SCOPED_TRACE("the paste undone");
        expectKept();
        EXPECT_EQ(shown(*window.w, 20, 20), Blue);
    }
    EXPECT_TRUE(answers->questions().empty());
}

} // namespace
