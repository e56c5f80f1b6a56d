/*
 * Drives a document window through its controls, the clipboard and its Undo action, and checks
 * what undo brings back. Undo is a single step that toggles: it goes back to the state before the
 * last change, and a second undo returns to the state after it. The tests compare settings, icon
 * pictures and the window's changed flag after such steps. Where a test expects undo to set that
 * flag, it clears it first, so that a set flag can only come from the undo.
 */
#include "DocumentTestHost.h"
#include "EditTestSupport.h"

#include "canvas/IconCanvas.h"
#include "platform/gui/PictureImage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::put;
using DocumentTests::settings;
using DocumentTests::Window;

TEST(MaskWindowUndo, NothingToUndoInANewWindow)
{
    Window window;
    EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
    // The action returns true even with nothing to undo, so its result does not tell whether a
    // step was taken.
    EXPECT_TRUE(window->_EditUndo_Action());
    EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
    EXPECT_FALSE(window->ContentsChanged());
}

TEST(MaskWindowUndo, UndoTogglesBetweenBeforeAndAfterTheLastChange)
{
    Window window;
    DocumentTests::fillAndSettle(*window.w);
    const SettingsState start = settings(*window);
    control<QComboBox>(*window, "ConverterPopup")->setCurrentIndex(0); // A
    control<QCheckBox>(*window, "FillCheckBox")->click();              // B
    const SettingsState afterB = settings(*window);
    // B touches only the fill, so the state after A is the state after B with the first fill put
    // back. Were the two equal, the loop below would prove nothing.
    SettingsState afterA = afterB;
    afterA.fill = start.fill;
    ASSERT_NE(afterA, afterB);
    // Before B, after B, before B, ... never before A.
    for (const SettingsState& expected : {afterA, afterB, afterA, afterB}) {
        document(*window).markChanged(false);
        EXPECT_TRUE(window->_EditUndo_Action());
        EXPECT_EQ(settings(*window), expected);
        EXPECT_EQ(control<QCheckBox>(*window, "FillCheckBox")->isChecked(), expected.fill);
        // The stack still holds one entry after each undo, which is why A stays out of reach.
        EXPECT_EQ(document(*window).undoStack().count(), 1);
        EXPECT_TRUE(window->ContentsChanged());
        EXPECT_FALSE(Gui::WaitCursor::isSet());
    }
}

TEST(MaskWindowUndo, UndoingAPasteIntoAnEmptyIconEmptiesItAndRedoingBringsItBack)
{
    DocumentTests::PreferenceReset reset;
    Window window;
    const PicturePtr pasted = DocumentTests::shapePicture(512, 512, 0x0000FF);
    QGuiApplication::clipboard()->setImage(Gui::toQImage(*pasted));
    window->_EditPaste_Action();
    const ImageItem& icon = document(*window).icons()[0];
    ASSERT_TRUE(icon.hasData());

    document(*window).markChanged(false);
    window->_EditUndo_Action();
    EXPECT_FALSE(icon.hasData());
    EXPECT_EQ(icon.original(), nullptr);
    EXPECT_TRUE(window->ContentsChanged());

    window->_EditUndo_Action();
    ASSERT_TRUE(icon.hasData());
    EXPECT_EQ(*icon.image(), *pasted);
    ASSERT_NE(icon.original(), nullptr);
    // Compares the pointers: the reset copy has the same pixels as the icon's picture but must be
    // an object of its own.
    EXPECT_NE(icon.original(), icon.image());
    EXPECT_EQ(*icon.original(), *pasted);
}

TEST(MaskWindowUndo, SnapshotsKeepTheirOwnPictureCopies)
{
    Window window;
    DocumentTests::fillAndSettle(*window.w);
    std::vector<PicturePtr> before;
    for (const ImageItem& item : document(*window).icons())
        before.push_back(item.image());
    control<QComboBox>(*window, "EdgeDepthPopup")->setCurrentIndex(2);
    window->_EditUndo_Action();
    for (std::size_t i = 0; i < before.size(); ++i) {
        const PicturePtr& restored = document(*window).icons()[i].image();
        ASSERT_NE(restored, nullptr);
        EXPECT_NE(restored, before[i]) << i; // a copy taken at the snapshot, not the icon's own
        EXPECT_EQ(*restored, *before[i]) << i;
    }
}

TEST(MaskWindowUndo, ADragIsUndoneToTheValueBeforeItWithThePicturesOfItsRelease)
{
    Window window;
    DocumentTests::fillAndSettle(*window.w);
    QSlider* slider = control<QSlider>(*window, "TransparencySlider");
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(120, y));
    QTest::mouseMove(slider, QPoint(40, y));
    // A picture that the smallest icon holds at the release.
    const PicturePtr atRelease = Picture::create(16, 16, 0x00FF00);
    // Put in between the move and the release, so only a snapshot that takes its pictures at the
    // release can hold it, while its transparency must be the 50 from before the press.
    put(*window, 6, atRelease);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(40, y));
    ASSERT_EQ(slider->value(), 16);
    // Another picture after it, which the snapshot does not hold.
    put(*window, 6, Picture::create(16, 16, 0x0000FF));

    window->_EditUndo_Action();
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(settings(*window).transparency, 50);
    ASSERT_TRUE(document(*window).icons()[6].hasData());
    EXPECT_EQ(*document(*window).icons()[6].image(), *atRelease);
}

} // namespace
