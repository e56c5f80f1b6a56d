/*
 * Works the near-white tool of a document window through its controls and checks the painted
 * picture, the view on the canvas, Convert and how it goes together with undo. A pixel is
 * near-white if its lightness is at least the threshold and it is not pure white; the flash
 * picture paints such pixels in the window's near-white colour, and Convert makes them white in
 * the working picture. Pictures are compared as rows of letters, one letter a pixel. The timer is
 * fired by hand, so no test waits for a blink.
 */
#include "DocumentTestHost.h"
#include "WindowFixture.h"

#include "canvas/IconCanvas.h"
#include "controls/SegmentedControl.h"
#include "controls/SelectColorButton.h"
#include "controls/UpDownArrows.h"
#include "document/MaskWindow.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/Timer.h"
#include "shell/MaskMenuBar.h"
#include "support/PixelArt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using DocumentTests::canvas;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::prefs;
using DocumentTests::put;
using DocumentTests::Window;
using PixelArt::Art;

// The default of the preference. The tests expect a new window to start with it, so they rely on
// the stored preference being at its default.
constexpr Color Purple = ApplicationPreferences::DefaultNearWhiteColor;

// A legend with the near-white colour as 'p'.
PixelArt::Legend legend()
{
    // Adds the two colours the flash picture is painted with here: the default one, and the yellow
    // that the swatch test chooses.
    PixelArt::Legend l = PixelArt::defaultLegend();
    l['p'] = Purple;
    l['y'] = 0xFFFF00;
    return l;
}

// Near-white 'n' has the lightness 250, grey '9' 230; white '.' is never near-white.
const Art Source = {
    "................", ".nnnn...........", ".nnnn...........", "......9999......",
    "......9999......", "..........rrrr..", "..........rrrr..", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
};

// Shows the 16-pixel icon holding Source, unchanged, with "Show" on.
struct NearWhite : ::testing::Test {
    // Index 6 is the 16-pixel icon in the document and in SizePopup. The changed mark is cleared
    // after the picture is put in, so that a later ContentsChanged tells of the tool alone.
    void SetUp() override
    {
        put(*window, 6, PixelArt::picture(Source));
        control<QComboBox>(*window, "SizePopup")->setCurrentIndex(6);
        document(*window).markChanged(false);
        // setChecked also works on a disabled check box, so without this check the tests could run
        // on a tool the user cannot reach.
        ASSERT_TRUE(control<QGroupBox>(*window, "NearWhiteGroupbox")->isEnabled());
        control<QCheckBox>(*window, "ShowCheckbox")->setChecked(true);
    }
    const ImageItem& icon() const { return document(*window).icons()[6]; }
    // Asks the document for the flash picture of the 16-pixel icon, whatever the canvas is
    // showing; shownType tells what is on the canvas. A test that needs both has to check both.
    Art flashArt() const
    {
        return PixelArt::art(*document(*window).drawnPicture(6, ImageItem::ImageType::flash), legend());
    }
    ImageItem::ImageType shownType() const { return canvas(*window)->currentImageType(); }

    Window window;
};

TEST_F(NearWhite, ShowingEnablesTheToolAndPaintsTheNearWhitePixels)
{
    EXPECT_TRUE(control<QCheckBox>(*window, "FlashCheckbox")->isEnabled());
    EXPECT_TRUE(control<QGroupBox>(*window, "NearWhiteThresholdGroupbox")->isEnabled());
    EXPECT_TRUE(control<QLabel>(*window, "NearWhiteColorLabel")->isEnabled());
    EXPECT_TRUE(control<SelectColorButton>(*window, "NearWhiteColorButton")->isEnabled());
    // At 255 no pixel is chosen, so there is nothing to convert. The threshold starts there.
    EXPECT_FALSE(control<QPushButton>(*window, "ConvertButton")->isEnabled()); // threshold 255
    EXPECT_EQ(shownType(), ImageItem::ImageType::flash);

    control<QCheckBox>(*window, "ShowCheckbox")->setChecked(false);
    EXPECT_EQ(shownType(), ImageItem::ImageType::image);
    EXPECT_FALSE(control<QCheckBox>(*window, "FlashCheckbox")->isEnabled());
    EXPECT_FALSE(control<QGroupBox>(*window, "NearWhiteThresholdGroupbox")->isEnabled());
    EXPECT_FALSE(control<SelectColorButton>(*window, "NearWhiteColorButton")->isEnabled());
    EXPECT_FALSE(window->ContentsChanged()); // showing changes no document
}

TEST_F(NearWhite, TheThresholdChoosesThePixelsAndEnablesConvertBelowItsMaximum)
{
    // One action and the state expected after it. The steps run in order on one window and each
    // starts from the threshold the last one left: "down by one" gives 254 only because the step
    // before ended at 255.
    struct Step {
        const char* how;
        std::function<void()> act;
        int threshold;
        bool convert;
        Art flash; // rows 1 to 4 of the near-white picture
    };
    QSlider* slider = control<QSlider>(*window, "ThresholdSlider");
    UpDownArrows* arrows = control<UpDownArrows>(*window, "ThresholdUpDownArrows");
    const Art none = {".nnnn...........", ".nnnn...........", "......9999......", "......9999......"};
    const Art nearWhite = {".pppp...........", ".pppp...........", "......9999......", "......9999......"};
    const Art both = {".pppp...........", ".pppp...........", "......pppp......", "......pppp......"};
    // Around the two lightnesses in Source: at 254 the 'n' pixels, at 250, are still too dark; at
    // 250 they are painted, so the threshold itself counts; at 231 the '9' pixels, at 230, are
    // left out, and one step lower they are painted too. The arrows stop at 255 and at 0.
    const Step steps[] = {
        {"up at the maximum", [&] { arrows->upButton()->click(); }, 255, false, none},
        {"down by one", [&] { arrows->downButton()->click(); }, 254, true, none},
        {"to 250", [&] { slider->setValue(250); }, 250, true, nearWhite},
        {"to 231", [&] { slider->setValue(231); }, 231, true, nearWhite},
        {"down to 230", [&] { arrows->downButton()->click(); }, 230, true, both},
        {"back to 255", [&] { slider->setValue(255); }, 255, false, none},
        {"to 0", [&] { slider->setValue(0); }, 0, true, both},
        {"down at 0", [&] { arrows->downButton()->click(); }, 0, true, both},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        EXPECT_EQ(slider->value(), step.threshold);
        EXPECT_EQ(control<QLabel>(*window, "ThresholdValue")->text(), QString::number(step.threshold));
        EXPECT_EQ(control<QPushButton>(*window, "ConvertButton")->isEnabled(), step.convert);
        const Art flash = flashArt();
        // Rows 1 to 4 hold the 'n' and '9' blocks; row 0 is blank and skipped.
        EXPECT_EQ(Art(flash.begin() + 1, flash.begin() + 5), step.flash);
        // Holds at 255 too: moving the slider there leaves the flash picture on show, although
        // nothing in it is painted.
        EXPECT_EQ(shownType(), ImageItem::ImageType::flash);
    }
    EXPECT_FALSE(window->ContentsChanged());
}

TEST_F(NearWhite, FlashTicksAlternateOnlyInTheImageView)
{
    Gui::Timer& timer = *control<Gui::Timer>(*window, "FlashTimer");
    control<QCheckBox>(*window, "FlashCheckbox")->setChecked(true);
    EXPECT_EQ(timer.mode(), Gui::Timer::Mode::Multiple);
    EXPECT_EQ(shownType(), ImageItem::ImageType::flash);

    std::vector<ImageItem::ImageType> ticks;
    // Turning "Flash" on left the flash picture on show, so the first tick goes to the working
    // picture.
    for (int i = 0; i < 4; ++i) {
        timer.fire();
        ticks.push_back(shownType());
    }
    using T = ImageItem::ImageType;
    EXPECT_EQ(ticks, (std::vector{T::image, T::flash, T::image, T::flash}));

    // In the Mask and Preview views the ticks change nothing.
    for (int segment : {1, 2}) {
        // The click changes the view first, and the type shown then is the one the ticks must not
        // replace.
        control<SegmentedControl>(*window, "ModeSegment")->segmentButton(segment)->click();
        const T view = shownType();
        for (int i = 0; i < 2; ++i) {
            timer.fire();
            EXPECT_EQ(shownType(), view);
        }
    }
    // Back in the Image view the blinking goes on.
    control<SegmentedControl>(*window, "ModeSegment")->segmentButton(0)->click();
    // The last tick in the Image view showed the flash picture, so the working picture is next.
    // The four ticks in the other views, an even number, do not shift that. Coming back already
    // shows the working picture, so the first tick seems to do nothing and the second brings the
    // flash picture.
    EXPECT_EQ(shownType(), T::image);
    timer.fire();
    EXPECT_EQ(shownType(), T::image);
    timer.fire();
    EXPECT_EQ(shownType(), T::flash);

    // "Show" off: "Flash" is disabled but stays on, its timer runs and every tick shows the
    // working picture.
    control<QCheckBox>(*window, "ShowCheckbox")->setChecked(false);
    EXPECT_TRUE(control<QCheckBox>(*window, "FlashCheckbox")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*window, "FlashCheckbox")->isEnabled());
    EXPECT_EQ(timer.mode(), Gui::Timer::Mode::Multiple);
    for (int i = 0; i < 2; ++i) {
        timer.fire();
        EXPECT_EQ(shownType(), T::image);
    }

    control<QCheckBox>(*window, "ShowCheckbox")->setChecked(true);
    control<QCheckBox>(*window, "FlashCheckbox")->setChecked(false);
    // Only unchecking "Flash" stops the timer; hiding the near-white pixels above left it running.
    EXPECT_EQ(timer.mode(), Gui::Timer::Mode::Off);
}

TEST_F(NearWhite, ConvertWhitensTheShownPixelsOfTheCurrentIconOnly)
{
    // The same picture in the 24-pixel icon (in its top-left corner) keeps its near-white
    // pixels.
    put(*window, 5, PixelArt::picture(Source));
    // Holds on to the picture from before the conversion. That it still equals Source afterwards
    // shows that Convert puts a new picture in place and does not write into the old one, which
    // others may hold.
    const PicturePtr before = icon().image();
    control<QComboBox>(*window, "ConverterPopup")->setCurrentIndex(0); // flat: every pixel but white is opaque
    document(*window).markChanged(false);
    // 240 lies between the two lightnesses: the 'n' pixels at 250 are converted, the '9' pixels at
    // 230 stay.
    control<QSlider>(*window, "ThresholdSlider")->setValue(240);
    ASSERT_TRUE(control<QPushButton>(*window, "ConvertButton")->isEnabled());
    ASSERT_EQ(shownType(), ImageItem::ImageType::flash);

    control<QPushButton>(*window, "ConvertButton")->click();

    const Art converted = {
        "................", "................", "................", "......9999......",
        "......9999......", "..........rrrr..", "..........rrrr..",
    };
    const Art working = PixelArt::art(*icon().image(), legend());
    EXPECT_EQ(Art(working.begin(), working.begin() + 7), converted);
    // Convert sets the threshold back to 255, which disables the button again, and turns the
    // canvas to the working picture. The slider alone would have left the flash picture on show.
    EXPECT_EQ(control<QSlider>(*window, "ThresholdSlider")->value(), 255);
    EXPECT_EQ(control<QLabel>(*window, "ThresholdValue")->text(), "255");
    EXPECT_FALSE(control<QPushButton>(*window, "ConvertButton")->isEnabled());
    EXPECT_EQ(shownType(), ImageItem::ImageType::image);
    EXPECT_TRUE(window->ContentsChanged());
    // The mask is recomputed at once: the whitened pixels are background now.
    ASSERT_NE(icon().mask(), nullptr);
    // Pixel (1, 1) was an 'n' and is white now, so the flat mask has it as background. Pixel (6,
    // 3) is a '9', not converted, and stays opaque.
    EXPECT_EQ(icon().mask()->pixel(1, 1), White);
    EXPECT_EQ(icon().mask()->pixel(6, 3), Black);

    // The picture given before is left as it was, and so is the kept original: Reset Image
    // brings the near-white pixels back. The other icon is untouched.
    EXPECT_EQ(PixelArt::art(*before), Source);
    EXPECT_EQ(PixelArt::art(*icon().original()), Source);
    auto answers = std::make_shared<Gui::AnsweringDialogs>();
    // The answers take the place of the dialogs as long as this object lives. Reset Image asks
    // once, and its answer has to be queued before the call.
    Gui::ScopedDialogs scoped(answers);
    answers->answerMessage(Gui::MessageButton::Action);
    EXPECT_TRUE(window->_ImageResetImage_Action());
    EXPECT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(PixelArt::art(*icon().image()), Source);
    // The 24-pixel icon holds Source in its top-left corner.
    Art corner = PixelArt::art(*document(*window).icons()[5].image());
    // Cuts the 24 by 24 letters down to 16 by 16. Source is square, so its number of rows serves
    // as the row length too.
    corner.resize(Source.size());
    for (std::string& row : corner)
        row.resize(Source.size());
    EXPECT_EQ(corner, Source);
}

TEST_F(NearWhite, ConvertLeavesTheUndoStepAlone)
{
    MaskMenuBar& bar = *MaskMenuBar::instance();
    window->Show();
    // Runs a pass each time, as the item's flag would otherwise be that of an earlier state.
    const auto undoOffered = [&] {
        bar.runEnablingPass();
        return bar.item(QStringLiteral("EditUndo"))->isEnabled();
    };
    // The threshold is set before each click because Convert puts it back to 255, where the button
    // is disabled and a click does nothing.
    const auto convert = [&] {
        control<QSlider>(*window, "ThresholdSlider")->setValue(240);
        control<QPushButton>(*window, "ConvertButton")->click();
    };
    // The top-left 5 by 3 pixels, which take in the 'n' block in columns 1 to 4 of rows 1 and 2
    // and the white around it.
    const Art whitened = {".....", ".....", "....."};
    const auto corner = [&] {
        const Art all = PixelArt::art(*icon().image());
        Art out;
        for (int y = 0; y < 3; ++y)
            out.push_back(all[static_cast<std::size_t>(y)].substr(0, 5));
        return out;
    };

    // Without a snapshot there is nothing to undo, before or after the conversion.
    convert();
    EXPECT_EQ(corner(), whitened);
    EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
    EXPECT_FALSE(undoOffered());

    // A snapshot taken by a settings change: Undo restores it, and the conversion made after
    // it goes with it; a second Undo brings the change and the conversion back.
    put(*window, 6, PixelArt::picture(Source));
    control<QComboBox>(*window, "EdgeDepthPopup")->setCurrentIndex(2);
    ASSERT_TRUE(undoOffered());
    convert();
    // The settings change made the one step; a count still at 1 shows that the conversion added
    // none.
    EXPECT_EQ(document(*window).undoStack().count(), 1);
    ASSERT_TRUE(bar.choose("EditUndo"));
    EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), 0);
    EXPECT_EQ(PixelArt::art(*icon().image()), Source);
    // Undo swaps the present state with the kept one. The first takes entry 2 and the whitened
    // pixels back to entry 0 and Source, the second returns to entry 2 and the whitened pixels.
    ASSERT_TRUE(bar.choose("EditUndo"));
    EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), 2);
    EXPECT_EQ(corner(), whitened);
}

TEST_F(NearWhite, TheSwatchColourIsTheWindowsOwn)
{
    auto answers = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scoped(answers);
    // At the starting threshold of 255 nothing would be painted, and the new colour could not be
    // seen in the picture.
    control<QSlider>(*window, "ThresholdSlider")->setValue(250);
    // Given before the click, since the colour is asked for while the click is handled.
    answers->answerColor(0xFFFF00);
    window->Show();
    SelectColorButton* swatch = control<SelectColorButton>(*window, "NearWhiteColorButton");
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
    ASSERT_EQ(answers->questions(Gui::DialogKind::Color).size(), 1u);

    EXPECT_EQ(window->getFlashColor(), 0xFFFF00u);
    // The picture is painted anew in yellow at once, without a move of the slider.
    EXPECT_EQ(flashArt()[1], ".yyyy...........");
    EXPECT_EQ(shownType(), ImageItem::ImageType::flash);
    // Never written back: the preference and a new window keep the stored colour.
    EXPECT_EQ(prefs().getNearWhiteColorPref(), Purple);
    // Made after the choice, so a colour written to the preference would show up here.
    Window other;
    EXPECT_EQ(other->getFlashColor(), Purple);
    EXPECT_EQ(control<SelectColorButton>(*other, "NearWhiteColorButton")->getColor(), Purple);
    EXPECT_FALSE(window->ContentsChanged());
}

TEST_F(NearWhite, ChoosingAnotherIconBuildsItsNearWhitePicture)
{
    // Set while the 16-pixel icon is current. The threshold belongs to the window, so it applies
    // to the icon chosen next as well.
    control<QSlider>(*window, "ThresholdSlider")->setValue(250);
    put(*window, 5, PixelArt::picture(Source));
    // One step back in the row of icons, from index 6 to index 5.
    control<SegmentedControl>(*window, "IconSelect")->segmentButton(0)->click(); // "<": 24 pixels
    ASSERT_EQ(canvas(*window)->currentIcon()->index(), 5);
    // Source at the top-left of the 24-pixel icon, on white.
    EXPECT_EQ(PixelArt::art(*document(*window).drawnPicture(5, ImageItem::ImageType::flash), legend())[1],
              ".pppp...................");
    EXPECT_EQ(shownType(), ImageItem::ImageType::flash);
}

} // namespace
