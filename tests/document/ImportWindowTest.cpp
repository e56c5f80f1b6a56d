/*
 * Checks the import dialog in three steps: its fixed layout and starting state, the result each
 * way of ending it leaves behind, and a run through the real modal loop. The first two tests need
 * no event loop of their own, since they read the widgets directly or let a scripted dialog
 * service end the dialog from inside runModal. The last swaps that service for the Qt one, so a
 * click has to arrive while the modal run is in progress.
 */
#include "DocumentTestHost.h"

#include "document/ImportWindow.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/QtDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(ImportWindow, LooksAsLaidOut)
{
    // Both preferences are tried because only the Auto scale box follows the constructor's
    // argument; the Scale and Center boxes must start ticked either way.
    for (const bool autoScalePreference : {false, true}) {
        ImportWindow dialog(autoScalePreference);
        EXPECT_EQ(dialog.windowTitle(), "Import");
        EXPECT_EQ(dialog.size(), QSize(336, 169));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // not resizable
        EXPECT_TRUE(dialog.isModal());

        struct Row {
            QWidget* control;
            QRect rect;
            QString text;
        };
        const Row rows[] = {
            {dialog.CancelButton(), {166, 129, 69, 20}, "Cancel"},
            {dialog.ImportButton(), {247, 129, 69, 20}, "Import"},
            {dialog.TextLabel(),
             {20, 14, 296, 48},
             "The image you are importing is not the right size for the icon. You may change the image with "
             "the following options and then import."},
            {dialog.ScaleCheckbox(), {80, 68, 115, 20}, "Scale image"},
            {dialog.CenterCheckbox(), {80, 93, 107, 20}, "Center image"},
            {dialog.AutoScaleCheckbox(), {20, 129, 90, 20}, "Auto scale"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.text.toStdString());
            EXPECT_EQ(row.control->geometry(), row.rect);
            const auto* label = qobject_cast<QLabel*>(row.control);
            const auto* button = qobject_cast<QAbstractButton*>(row.control);
            // A row's control is either a QLabel or a button, so exactly one of the two casts is
            // non-null; a control of another kind in the table would dereference null here.
            EXPECT_EQ(label ? label->text() : button->text(), row.text);
            EXPECT_EQ(row.control->font().pixelSize(), 12);
            EXPECT_TRUE(row.control->isEnabled());
        }
        EXPECT_TRUE(dialog.TextLabel()->wordWrap());
        EXPECT_TRUE(dialog.ScaleCheckbox()->isChecked());
        EXPECT_TRUE(dialog.CenterCheckbox()->isChecked());
        EXPECT_EQ(dialog.AutoScaleCheckbox()->isChecked(), autoScalePreference);
        EXPECT_TRUE(dialog.ImportButton()->isDefault());
        EXPECT_FALSE(dialog.CancelButton()->isDefault());
        EXPECT_FALSE(dialog.getResult());
    }
}

TEST(ImportWindow, ImportCancelAndAnyOtherEnd)
{
    struct Case {
        const char* what;
        std::function<void(ImportWindow&)> end;
        // What getResult() must return once the dialog has ended this way.
        bool result;
    };
    const Case cases[] = {
        {"Import with every box unticked",
         [](ImportWindow& d) {
             // Both boxes start ticked, so one click each unticks them; Import must still give
             // true.
             d.ScaleCheckbox()->click();
             d.CenterCheckbox()->click();
             d.ImportButton()->click();
         },
         true},
        {"Return presses Import", [](ImportWindow& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
        {"Cancel", [](ImportWindow& d) { d.CancelButton()->click(); }, false},
        {"Escape", [](ImportWindow& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"the close button", [](ImportWindow& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set of answers for each case keeps the counts below, one question and none
        // pending, free of earlier cases.
        auto answers = std::make_shared<Gui::AnsweringDialogs>();
        Gui::ScopedDialogs scoped(answers);
        ImportWindow dialog(false);
        // The answer is queued before runModal, which uses it up. A failed ASSERT leaves only this
        // lambda, so the case would go on without ending the dialog.
        answers->answerModal([&](QDialog& shown) {
            ASSERT_EQ(&shown, &dialog);
            c.end(dialog);
        });
        Gui::dialogs().runModal(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.getResult(), c.result);
        ASSERT_EQ(answers->questions(Gui::DialogKind::Modal).size(), 1u);
        EXPECT_EQ(answers->questions(Gui::DialogKind::Modal)[0].dialogTitle, "Import");
        EXPECT_EQ(answers->pendingAnswers(), 0);
    }
    // Auto scale as ticked.
    ImportWindow dialog(false);
    // Built with false, the box is unticked, so a single click makes getAutoScale() true.
    dialog.AutoScaleCheckbox()->click();
    dialog.ImportButton()->click();
    EXPECT_TRUE(dialog.getAutoScale());
}

TEST(ImportWindow, ItsButtonEndsTheRealModalRun)
{
    Gui::QtDialogs real;
    for (const bool import : {true, false}) {
        ImportWindow dialog(true);
        // Queued before runModal because that call returns only when the dialog has ended; the
        // zero timer fires once events are processed. The captured references stay valid, as both
        // variables outlive the run.
        QTimer::singleShot(0, &dialog, [&] { (import ? dialog.ImportButton() : dialog.CancelButton())->click(); });
        real.runModal(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.getResult(), import);
        // The dialog was built with true and the box left alone, so the value holds after Cancel
        // as well as Import.
        EXPECT_TRUE(dialog.getAutoScale());
    }
}

} // namespace
