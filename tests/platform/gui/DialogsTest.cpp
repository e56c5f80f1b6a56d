#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/QtDialogs.h"

#include "support/GuiTestApp.h"
#include "support/PrivateConfigFolder.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Gui::DialogKind;
using Gui::MessageButton;

// Makes the caution request that the tests share; only the caption of the action button differs.
// It leaves cancelVisible alone: choice turns it on by itself, while a test that calls message has
// to set it.
Gui::MessageRequest question(const QString& action)
{
    Gui::MessageRequest r;
    r.title = "Error";
    r.message = "There are unsaved mask windows.";
    r.explanation = "Are you sure you want to quit?";
    r.icon = Gui::MessageIcon::Caution;
    r.beep = true;
    r.actionCaption = action;
    return r;
}

TEST(AnsweringDialogs, AnswersFromTheScriptInOrderAndRecordsTheQuestions)
{
    // A file that is not there: saveFile asks nothing about replacing it.
    QTemporaryDir folder;
    const QString saved = folder.filePath("icon.qlr");
    auto standIn = std::make_shared<Gui::AnsweringDialogs>();
    // The two message answers serve the two choice calls in turn: Cancel makes the first return
    // false, Action makes the second return true.
    standIn->answerMessage(MessageButton::Cancel)
        .answerMessage(MessageButton::Action)
        .answerSaveFile(saved)
        .answerColor(0x336699);
    Gui::ScopedDialogs scope(standIn);

    EXPECT_FALSE(Gui::dialogs().choice(question("Quit")));
    EXPECT_TRUE(Gui::dialogs().choice(question("Quit")));
    EXPECT_EQ(Gui::dialogs().saveFile({"Save", {"Quillary document (*.qlr)"}, {}, "untitled.qlr", "qlr"}), saved);
    EXPECT_EQ(Gui::dialogs().color({"Near white", 0xAF59E4}), std::optional<Color>(0x336699));

    // One record holds all kinds in the order asked: 0 and 1 are the messages, 2 is the file and 3
    // the colour.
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
    auto standIn = std::make_shared<Gui::AnsweringDialogs>();
    standIn->answerOpenFile("/tmp/a.qlr");
    Gui::ScopedDialogs scope(standIn);

    // The error message is not scripted: dismissed with OK; the scripted open answer waits.
    Gui::MessageRequest error = question("OK");
    EXPECT_EQ(Gui::dialogs().message(error), MessageButton::Action);
    EXPECT_FALSE(Gui::dialogs().choice(question("Close")));
    EXPECT_EQ(Gui::dialogs().folder({}), QString());
    EXPECT_EQ(Gui::dialogs().color({}), std::nullopt);
    // The four are the message, the choice, the folder and the colour. None of them may use up the
    // answer meant for openFile, or a script would slip out of step after one unexpected question.
    EXPECT_EQ(standIn->unansweredQuestions(), 4);
    EXPECT_EQ(standIn->pendingAnswers(), 1);
    EXPECT_EQ(Gui::dialogs().openFile({}), "/tmp/a.qlr");
    // message and choice are both recorded as Message, hence two.
    EXPECT_EQ(standIn->questions(DialogKind::Message).size(), 2u);
}

TEST(AnsweringDialogs, OwnDialogsRunTheScriptOnTheShownDialogOrAreClosed)
{
    auto standIn = std::make_shared<Gui::AnsweringDialogs>();
    bool sawItShown = false;
    // The script gets the dialog while it is really on the screen, so it can check the visible
    // state before it closes the dialog with accept.
    standIn->answerModal([&](QDialog& d) {
        sawItShown = d.isVisible() && d.isModal();
        d.accept();
    });
    Gui::ScopedDialogs scope(standIn);

    QDialog first;
    first.setWindowTitle("Import");
    Gui::dialogs().runModal(first);
    EXPECT_TRUE(sawItShown);
    EXPECT_EQ(first.result(), QDialog::Accepted);
    EXPECT_FALSE(first.isVisible());

    QDialog second; // no script left: closed as by its close button
    Gui::dialogs().runModal(second);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_FALSE(second.isVisible());

    Gui::dialogs().beep();
    Gui::dialogs().beep();
    EXPECT_EQ(standIn->beeps(), 2);
    ASSERT_EQ(standIn->questions(DialogKind::Modal).size(), 2u);
    EXPECT_EQ(standIn->questions(DialogKind::Modal)[0].dialogTitle, "Import");
    // Only the second dialog went without a script; the beeps have a count of their own and are
    // not questions.
    EXPECT_EQ(standIn->unansweredQuestions(), 1);
}

TEST(Dialogs, ANameThatIsEmptyOrOnlyTheSuffixIsRefusedAndTheDialogShowsAgain)
{
    QTemporaryDir folder;
    auto standIn = std::make_shared<Gui::AnsweringDialogs>();
    // Each refused name uses two answers, the name itself and the OK for the message that refuses
    // it. A single saveFile call thus goes through all five before it returns the third name.
    standIn->answerSaveFile(folder.filePath(".qlr"))
        .answerMessage(MessageButton::Action)
        .answerSaveFile(folder.path() + "/")
        .answerMessage(MessageButton::Action)
        .answerSaveFile(folder.filePath("Icons"));
    Gui::ScopedDialogs scope(standIn);

    EXPECT_EQ(Gui::dialogs().saveFile({"Save As", {"Quillary document (*.qlr)"}, {}, "untitled.qlr", "qlr"}),
              folder.filePath("Icons.qlr"));
    const auto refused = standIn->questions(DialogKind::Message);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].message.title, "Save As");
    EXPECT_EQ(refused[0].message.message, "\u201C.qlr\u201D has no name before its suffix \u201C.qlr\u201D.");
    EXPECT_EQ(refused[0].message.explanation, "Type a name for the file, such as \u201Cuntitled.qlr\u201D.");
    EXPECT_EQ(refused[1].message.message, "The file has no name.");
    // Shown again where the user was, with what was typed.
    const auto asked = standIn->questions(DialogKind::SaveFile);
    ASSERT_EQ(asked.size(), 3u);
    // The request named no folder, so this one was taken from the refused path: "<folder>/.qlr" is
    // split into the folder and the name ".qlr".
    EXPECT_EQ(asked[1].file.directory, folder.path());
    EXPECT_EQ(asked[1].file.defaultName, ".qlr");
    // Compared as QDir because the refused path ended in a slash, and the same folder may be
    // spelled with or without it.
    EXPECT_EQ(QDir(asked[2].file.directory), QDir(folder.path()));
    // Choosing a name creates no file; writing is left to the caller.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(Dialogs, ScopedSelectionRestoresTheDialogsBefore)
{
    const auto before = Gui::currentDialogs();
    EXPECT_NE(dynamic_cast<Gui::QtDialogs*>(before.get()), nullptr); // Qt's unless replaced
    {
        auto outer = std::make_shared<Gui::AnsweringDialogs>();
        Gui::ScopedDialogs a(outer);
        {
            // The inner scope ends first and must bring back outer, not the dialogs that were
            // there at the start.
            Gui::ScopedDialogs b(std::make_shared<Gui::AnsweringDialogs>());
            EXPECT_NE(Gui::currentDialogs(), outer);
        }
        EXPECT_EQ(Gui::currentDialogs(), outer);
    }
    EXPECT_EQ(Gui::currentDialogs(), before);
}

// Clicks a button of the message box as soon as it shows, and notes what it showed.
struct BoxInspection {
    // Filled by the driver while the box is open, because the test gets control back only after
    // the box has closed.
    QString title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
};

// Only queues the driver and returns, so it must be called before the box is opened. The driver
// keeps a reference to seen, which therefore has to outlive the call that shows the box.
// buttonIndex follows the order of box->buttons(), with the action button at 0.
void answerBox(BoxInspection& seen, int buttonIndex)
{
    QTimer::singleShot(0, [&seen, buttonIndex] {
        // The timer can fire before the box is up, so this keeps events running until a modal
        // widget appears, for 2000 ms at most.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.captions << b->text();
        // The click ends the box and lets the waiting call return, so everything to be noted is
        // read before it.
        box->buttons().at(buttonIndex)->click();
    });
}

TEST(QtDialogs, AMessageBoxShowsItsTextsIconAndButtons)
{
    Gui::QtDialogs qt;
    BoxInspection seen;
    answerBox(seen, 1); // the cancel button, added after the action button
    // The lambda is called on the spot, to turn on the cancel button in a request of its own
    // within the one expression.
    EXPECT_EQ(qt.message([] {
        auto r = question("Quit");
        r.cancelVisible = true;
        return r;
    }()),
              MessageButton::Cancel);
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
    // Each number is the most lines the explanation may take, a line break of its own included. In
    // the last entry 237 letters and the 18 characters of the ending make a name of 255 bytes, the
    // usual limit on Linux.
    const std::pair<QString, int> explanations[] = {
        {QStringLiteral("\u201CIcons.qlr\u201D could not be found."), 1},
        {QStringLiteral("\u201CIcons for the shop window.qlr\u201D is damaged or is not a Quillary document."), 2},
        {QStringLiteral("\u201CQuillary.conf\u201D is a named pipe, not a regular file. Quillary reads its "
                        "preferences from this file and leaves it as it is:\n") +
             path,
         4},
        // The longest name a file may have: broken at the column's edge, not cut off by it.
        {QStringLiteral("\u201C") + QString(237, QLatin1Char('p')) +
             QStringLiteral("-image-512x512.png\u201D is read-only."),
         4},
    };
    for (const auto& entry : explanations) {
        const QString& explanation = entry.first; // named, not bound: the lambda below takes it
        const int lines = entry.second;
        SCOPED_TRACE(explanation.toStdString());
        // Measured while the box is open and checked after it has closed. A width that is still 0
        // means that no visible label had the text.
        int width = 0, shownLines = 0, shownWidth = 0, characterWidth = 0, pathWidth = 0;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The label is found by its text, since the box has other labels too. The shown text
            // may hold zero-width spaces (U+200B) as places to break a long word, so they are
            // taken out before comparing.
            for (QLabel* label : box->findChildren<QLabel*>())
                if (QString(label->text()).remove(QChar(0x200B)) == explanation && label->isVisible()) {
                    const QFontMetrics metrics = label->fontMetrics();
                    width = label->contentsRect().width();
                    // Lays the text out again at the label's width, with far more height than it
                    // needs. The height it takes, divided by the line spacing, is the number of
                    // lines.
                    const QRect shown = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                             label->text());
                    shownLines = shown.height() / metrics.lineSpacing();
                    shownWidth = shown.width();
                    characterWidth = metrics.averageCharWidth();
                    pathWidth = metrics.horizontalAdvance(path);
                }
            box->buttons().at(0)->click();
        });
        Gui::MessageRequest request;
        request.title = "Error";
        request.message = "Unable to open the file.";
        request.explanation = explanation;
        request.icon = Gui::MessageIcon::Caution;
        Gui::QtDialogs().message(request);
        ASSERT_GT(width, 0) << "the explanation was not shown";
        EXPECT_GE(width, 60 * characterWidth);
        if (explanation.contains(path)) {
            EXPECT_GE(width, pathWidth);
        }
        EXPECT_LE(shownLines, lines);
        // A word that could not be broken would make the laid-out text wider than its label, which
        // would cut it off.
        EXPECT_LE(shownWidth, width);
    }
}

// Types name into the save dialog as soon as it shows and presses Save; then runs next, if any,
// once the program has gone on.
void typeIntoSaveDialog(const QString& name, QString* proposed, std::function<void()> next = {})
{
    // The captures are copies because the driver runs after this function has returned. The string
    // that proposed points to must still exist then.
    QTimer::singleShot(0, [name, proposed, next] {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }, 2000));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        *proposed = field->text();
        field->setText(name);
        // accept is protected in QFileDialog, so it is invoked by its name.
        QMetaObject::invokeMethod(dialog, "accept");
        // Queued and not called, because a question about replacing the file can open only after
        // this handler has returned and the save dialog has closed.
        if (next)
            QTimer::singleShot(0, next);
    });
}

// Notes the question about replacing a file and presses one of its buttons (0 Replace,
// 1 Cancel); then runs next, if any, once the program has gone on.
void answerReplaceQuestion(BoxInspection* seen, int buttonIndex, std::function<void()> next = {})
{
    // Waits at once where answerBox queues its work. It is therefore passed on as a next step, to
    // be started by a timer while saveFile is going on to its question.
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 2000));
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    seen->text = box->text();
    seen->informative = box->informativeText();
    for (QAbstractButton* b : box->buttons())
        seen->captions << b->text();
    box->buttons().at(buttonIndex)->click();
    if (next)
        QTimer::singleShot(0, next);
}

TEST(QtDialogs, ASaveDialogGivesATypedNameTheSuffixAndAsksAboutTheFileItNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Gui::QtDialogs qt;
    const Gui::FileRequest request{"Save", {"Quillary document (*.qlr)"}, folder.path(), "untitled.qlr", "qlr"};
    // Whatever other dots the name holds; a name ending in the suffix keeps its letters.
    for (const auto& [typed, named] :
         {std::pair{"Icons", "Icons.qlr"}, {"Icons.Final", "Icons.Final.qlr"}, {"Icons.QLR", "Icons.QLR"}}) {
        QString proposed;
        typeIntoSaveDialog(typed, &proposed);
        EXPECT_EQ(qt.saveFile(request), folder.filePath(named)) << typed;
        // Read before the typed name went in, so this is the request's default name.
        EXPECT_EQ(proposed, "untitled.qlr");
    }

    // A file of the name with the suffix is there: asked about (the file of the typed name,
    // also there, is not the one written); Cancel shows the dialog again with that name.
    for (const char* name : {"Icons.Final", "Icons.Final.qlr"})
        ASSERT_TRUE(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
    QString proposed, again;
    BoxInspection declined, replaced;
    // The steps are nested in the order they happen: type the name, decline to replace, type it
    // again in the reopened dialog, then agree. Capturing by reference works because saveFile does
    // not return before the last step.
    typeIntoSaveDialog("Icons.Final", &proposed, [&] {
        answerReplaceQuestion(&declined, 1, [&] {
            typeIntoSaveDialog("Icons.Final", &again, [&] { answerReplaceQuestion(&replaced, 0); });
        });
    });
    EXPECT_EQ(qt.saveFile(request), folder.filePath("Icons.Final.qlr"));
    EXPECT_EQ(again, "Icons.Final.qlr");
    EXPECT_EQ(declined.text, "\u201CIcons.Final.qlr\u201D already exists. Do you want to replace it?");
    EXPECT_EQ(declined.captions, (QStringList{"Replace", "Cancel"}));
    EXPECT_EQ(replaced.text, declined.text);

    // A read-only file is not asked about: no save replaces it, and its writer says why.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("Icons.Final.qlr"), QFile::ReadOwner));
    // No next step is given, since no question is to follow this time.
    typeIntoSaveDialog("Icons.Final", &proposed);
    EXPECT_EQ(qt.saveFile(request), folder.filePath("Icons.Final.qlr"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtDialogs, ASaveDialogStaysOpenAndSaysWhyWhenTheNameIsOnlyTheSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Gui::QtDialogs qt;
    const Gui::FileRequest request{"Save As", {"Quillary document (*.qlr)"}, folder.path(), "untitled.qlr", "qlr"};
    QString refusal;
    bool stillOpen = false;
    // One driver does the whole exchange, as the same dialog stays up: it enters the bad name, has
    // the message answered, and then puts a good name in the same field.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }, 2000));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setText(".qlr");
        // The message shows over the open dialog; its OK leaves the dialog as it was.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(
                QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 2000));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            refusal = box->text();
            box->buttons().at(0)->click();
        });
        // The timer for the message has to be queued before this call, which does not come back
        // until the message is answered. What isVisible says right after it is thus the state the
        // refusal left behind.
        QMetaObject::invokeMethod(dialog, "accept");
        stillOpen = dialog->isVisible();
        field->setText("Icons");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The call returns only once, with the second name, so the refused one never reaches the
    // caller.
    EXPECT_EQ(qt.saveFile(request), folder.filePath("Icons.qlr"));
    EXPECT_EQ(refusal, "\u201C.qlr\u201D has no name before its suffix \u201C.qlr\u201D.");
    EXPECT_TRUE(stillOpen);
}

} // namespace
