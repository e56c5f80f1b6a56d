#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/QtDialogs.h"

#include "support/GuiTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using gui::DialogKind;
using gui::MessageButton;

gui::MessageRequest question(const QString& action)
{
    gui::MessageRequest r;
    r.title = "Error";
    r.message = "There are unsaved mask windows.";
    r.explanation = "Are you sure you want to quit?";
    r.icon = gui::MessageIcon::Caution;
    r.beep = true;
    r.actionCaption = action;
    return r;
}

TEST(AnsweringDialogs, AnswersFromTheScriptInOrderAndRecordsTheQuestions)
{
    auto standIn = std::make_shared<gui::AnsweringDialogs>();
    standIn->answerMessage(MessageButton::Cancel)
        .answerMessage(MessageButton::Action)
        .answerSaveFile("/tmp/icon.qlr")
        .answerColor(0x336699);
    gui::ScopedDialogs scope(standIn);

    EXPECT_FALSE(gui::dialogs().choice(question("Quit")));
    EXPECT_TRUE(gui::dialogs().choice(question("Quit")));
    EXPECT_EQ(gui::dialogs().saveFile({"Save", {"Quillary document (*.qlr)"}, {}, "untitled.qlr", "qlr"}),
              "/tmp/icon.qlr");
    EXPECT_EQ(gui::dialogs().color({"Near white", 0xAF59E4}), std::optional<Color>(0x336699));

    ASSERT_EQ(standIn->questions().size(), 4u);
    const auto& first = standIn->questions()[0];
    EXPECT_EQ(first.kind, DialogKind::Message);
    EXPECT_EQ(first.message.message, "There are unsaved mask windows.");
    EXPECT_TRUE(first.message.cancelVisible); // choice shows the cancel button
    EXPECT_TRUE(first.answered);
    EXPECT_EQ(standIn->questions()[2].file.defaultName, "untitled.qlr");
    EXPECT_EQ(standIn->questions()[3].color.initial, 0xAF59E4u);
    EXPECT_EQ(standIn->pendingAnswers(), 0);
    EXPECT_EQ(standIn->unansweredQuestions(), 0);
}

TEST(AnsweringDialogs, UnscriptedQuestionsGetTheDismissingAnswer)
{
    auto standIn = std::make_shared<gui::AnsweringDialogs>();
    standIn->answerOpenFile("/tmp/a.qlr");
    gui::ScopedDialogs scope(standIn);

    // The error message is not scripted: dismissed with OK; the scripted open answer waits.
    gui::MessageRequest error = question("OK");
    EXPECT_EQ(gui::dialogs().message(error), MessageButton::Action);
    EXPECT_FALSE(gui::dialogs().choice(question("Close")));
    EXPECT_EQ(gui::dialogs().folder({}), QString());
    EXPECT_EQ(gui::dialogs().color({}), std::nullopt);
    EXPECT_EQ(standIn->unansweredQuestions(), 4);
    EXPECT_EQ(standIn->pendingAnswers(), 1);
    EXPECT_EQ(gui::dialogs().openFile({}), "/tmp/a.qlr");
    EXPECT_EQ(standIn->questions(DialogKind::Message).size(), 2u);
}

TEST(AnsweringDialogs, OwnDialogsRunTheScriptOnTheShownDialogOrAreClosed)
{
    auto standIn = std::make_shared<gui::AnsweringDialogs>();
    bool sawItShown = false;
    standIn->answerModal([&](QDialog& d) {
        sawItShown = d.isVisible() && d.isModal();
        d.accept();
    });
    gui::ScopedDialogs scope(standIn);

    QDialog first;
    first.setWindowTitle("Import");
    gui::dialogs().runModal(first);
    EXPECT_TRUE(sawItShown);
    EXPECT_EQ(first.result(), QDialog::Accepted);
    EXPECT_FALSE(first.isVisible());

    QDialog second; // no script left: closed as by its close button
    gui::dialogs().runModal(second);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_FALSE(second.isVisible());

    gui::dialogs().beep();
    gui::dialogs().beep();
    EXPECT_EQ(standIn->beeps(), 2);
    ASSERT_EQ(standIn->questions(DialogKind::Modal).size(), 2u);
    EXPECT_EQ(standIn->questions(DialogKind::Modal)[0].dialogTitle, "Import");
    EXPECT_EQ(standIn->unansweredQuestions(), 1);
}

TEST(Dialogs, ScopedSelectionRestoresTheDialogsBefore)
{
    const auto before = gui::currentDialogs();
    EXPECT_NE(dynamic_cast<gui::QtDialogs*>(before.get()), nullptr); // Qt's unless replaced
    {
        auto outer = std::make_shared<gui::AnsweringDialogs>();
        gui::ScopedDialogs a(outer);
        {
            gui::ScopedDialogs b(std::make_shared<gui::AnsweringDialogs>());
            EXPECT_NE(gui::currentDialogs(), outer);
        }
        EXPECT_EQ(gui::currentDialogs(), outer);
    }
    EXPECT_EQ(gui::currentDialogs(), before);
}

// Clicks a button of the message box as soon as it shows, and notes what it showed.
struct BoxInspection {
    QString title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
};

void answerBox(BoxInspection& seen, int buttonIndex)
{
    QTimer::singleShot(0, [&seen, buttonIndex] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.captions << b->text();
        box->buttons().at(buttonIndex)->click();
    });
}

TEST(QtDialogs, AMessageBoxShowsItsTextsIconAndButtons)
{
    gui::QtDialogs qt;
    BoxInspection seen;
    answerBox(seen, 1); // the cancel button, added after the action button
    EXPECT_EQ(qt.message([] {
        auto r = question("Quit");
        r.cancelVisible = true;
        return r;
    }()), MessageButton::Cancel);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, "There are unsaved mask windows.");
    EXPECT_EQ(seen.informative, "Are you sure you want to quit?");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    ASSERT_EQ(seen.captions.size(), 2);
    EXPECT_EQ(seen.captions[0], "Quit");

    BoxInspection second;
    answerBox(second, 0);
    EXPECT_TRUE(qt.choice(question("Quit")));

    BoxInspection error;
    answerBox(error, 0);
    EXPECT_EQ(qt.message(question("OK")), MessageButton::Action);
    EXPECT_EQ(error.captions, (QStringList{"OK"})); // no cancel button unless asked for
}

// An explanation names a file, at times with its folder's path on a line of its own: it reads
// in lines, not word by word in a narrow column, and a path is not broken.
TEST(QtDialogs, AMessageBoxIsWideEnoughForAnExplanationThatNamesAFile)
{
    const QString path = QStringLiteral("/home/someone.with.a.rather.long.name/.config/Quillary/Quillary.conf");
    const std::pair<QString, int> explanations[] = {
        {QStringLiteral("\u201CIcons.qlr\u201D could not be found."), 1},
        {QStringLiteral("\u201CIcons for the shop window.qlr\u201D is damaged or is not a Quillary document."), 2},
        {QStringLiteral("\u201CQuillary.conf\u201D is a named pipe, not a regular file. Quillary reads its "
                        "preferences from this file and leaves it as it is:\n") + path, 4},
    };
    for (const auto& entry : explanations) {
        const QString& explanation = entry.first; // named, not bound: the lambda below takes it
        const int lines = entry.second;
        SCOPED_TRACE(explanation.toStdString());
        int width = 0, shownLines = 0, characterWidth = 0, pathWidth = 0;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == explanation && label->isVisible()) {
                    const QFontMetrics metrics = label->fontMetrics();
                    width = label->contentsRect().width();
                    shownLines = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, explanation).height() /
                                 metrics.lineSpacing();
                    characterWidth = metrics.averageCharWidth();
                    pathWidth = metrics.horizontalAdvance(path);
                }
            box->buttons().at(0)->click();
        });
        gui::MessageRequest request;
        request.title = "Error";
        request.message = "Unable to open the file.";
        request.explanation = explanation;
        request.icon = gui::MessageIcon::Caution;
        gui::QtDialogs().message(request);
        ASSERT_GT(width, 0) << "the explanation was not shown";
        EXPECT_GE(width, 60 * characterWidth);
        if (explanation.contains(path)) {
            EXPECT_GE(width, pathWidth);
        }
        EXPECT_LE(shownLines, lines);
    }
}

TEST(QtDialogs, ASaveDialogGivesATypedNameTheDefaultSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "untitled.qlr");
        name->setText("Icons");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    gui::QtDialogs qt;
    gui::FileRequest request{"Save", {"Quillary document (*.qlr)"}, folder.path(), "untitled.qlr", "qlr"};
    EXPECT_EQ(qt.saveFile(request), folder.filePath("Icons.qlr"));
}

} // namespace
