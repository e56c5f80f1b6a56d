#pragma once
#include "platform/gui/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace Gui {

// A stand-in for the dialogs in tests: it answers from a queue of scripted answers, in order,
// and records every question it was asked. Select it with ScopedDialogs or setDialogs.
//
// A question whose kind does not match the next scripted answer (or that comes when the
// queue is empty) takes no answer from the queue and gets the default one: a message box
// without cancel button is dismissed with its only button; a question is cancelled; file,
// folder and colour dialogs are cancelled. It is recorded with answered == false. As with the
// real box, a box without cancel button closes with Action whatever button the script names.
// The program's own modal dialogs are handed to a scripted action, which works the real
// controls (ticks boxes, types, clicks a button); without one the dialog is closed as by its
// close button. Beeps are counted.
class AnsweringDialogs : public Dialogs {
public:
    struct Question {
        DialogKind kind = DialogKind::Message;
        MessageRequest message; // for DialogKind::Message
        FileRequest file;       // for the file and folder dialogs
        ColorRequest color;     // for DialogKind::Color
        QString dialogTitle;    // for DialogKind::Modal: the window title of the dialog run
        bool answered = false;  // taken from the script
    };

    // Scripted answers, consumed in the order given.
    AnsweringDialogs& answerMessage(MessageButton button);
    AnsweringDialogs& answerOpenFile(const QString& path); // empty: cancelled
    // The name typed into a save dialog: saveFile adds the suffix to it, and asks whether to
    // replace a file that is there with a question of its own, which takes a message answer.
    AnsweringDialogs& answerSaveFile(const QString& path);
    AnsweringDialogs& answerFolder(const QString& path);
    AnsweringDialogs& answerColor(std::optional<Color> color);
    // Runs on the dialog while it is shown modally; it should end with one of the dialog's
    // buttons (or leave it to be closed).
    AnsweringDialogs& answerModal(std::function<void(QDialog&)> action);

    const std::vector<Question>& questions() const { return m_questions; }
    // The questions of one kind, in the order asked.
    std::vector<Question> questions(DialogKind kind) const;
    // Scripted answers not used yet.
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    // Questions that got the default answer because the script had none for them.
    int unansweredQuestions() const;
    // How often the alert sounded through beep().
    int beeps() const { return m_beeps; }
    // Forgets the questions and the answers left.
    void clear();

    MessageButton message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString chooseSaveFile(const FileRequest& request) override;
    QString folder(const FileRequest& request) override;
    std::optional<Color> color(const ColorRequest& request) override;
    void runModal(QDialog& dialog) override;
    void beep() override { ++m_beeps; }

private:
    struct Answer {
        DialogKind kind;
        MessageButton button = MessageButton::Cancel;
        QString path;
        std::optional<Color> color;
        std::function<void(QDialog&)> modal;
    };
    // The next answer when it is of this kind (taken off the queue), otherwise nothing.
    std::optional<Answer> take(DialogKind kind);
    // Records the question and returns its scripted answer, if the script has one for it.
    std::optional<Answer> ask(Question question);
    QString file(DialogKind kind, const FileRequest& request);

    std::deque<Answer> m_answers;
    std::vector<Question> m_questions;
    int m_beeps = 0;
};

} // namespace Gui
