/*
 * Replays a script in place of real dialogs. The answer methods append to a queue and return the
 * object so that calls can be chained. A dialog call builds a question, passes it through one
 * shared step that tries the front of the queue and logs the question, and turns the result into a
 * return value or a default. Queue, log and beep count are reset together.
 */
#include "platform/gui/AnsweringDialogs.h"

#include <QDialog>

#include <algorithm>

namespace Gui {

AnsweringDialogs& AnsweringDialogs::answerMessage(MessageButton button)
{
    m_answers.push_back(Answer{DialogKind::Message, button, {}, {}, {}});
    return *this;
}

AnsweringDialogs& AnsweringDialogs::answerOpenFile(const QString& path)
{
    // Only a message answer uses the button; Cancel is a filler here.
    m_answers.push_back(Answer{DialogKind::OpenFile, MessageButton::Cancel, path, {}, {}});
    return *this;
}

AnsweringDialogs& AnsweringDialogs::answerSaveFile(const QString& path)
{
    m_answers.push_back(Answer{DialogKind::SaveFile, MessageButton::Cancel, path, {}, {}});
    return *this;
}

AnsweringDialogs& AnsweringDialogs::answerFolder(const QString& path)
{
    m_answers.push_back(Answer{DialogKind::Folder, MessageButton::Cancel, path, {}, {}});
    return *this;
}

AnsweringDialogs& AnsweringDialogs::answerColor(std::optional<Color> color)
{
    m_answers.push_back(Answer{DialogKind::Color, MessageButton::Cancel, {}, color, {}});
    return *this;
}

AnsweringDialogs& AnsweringDialogs::answerModal(std::function<void(QDialog&)> action)
{
    m_answers.push_back(Answer{DialogKind::Modal, MessageButton::Cancel, {}, {}, std::move(action)});
    return *this;
}

std::vector<AnsweringDialogs::Question> AnsweringDialogs::questions(DialogKind kind) const
{
    std::vector<Question> out;
    std::copy_if(m_questions.begin(), m_questions.end(), std::back_inserter(out),
                 [kind](const Question& q) { return q.kind == kind; });
    return out;
}

int AnsweringDialogs::unansweredQuestions() const
{
    return static_cast<int>(
        std::count_if(m_questions.begin(), m_questions.end(), [](const Question& q) { return !q.answered; }));
}

void AnsweringDialogs::clear()
{
    m_answers.clear();
    m_questions.clear();
    m_beeps = 0;
}

std::optional<AnsweringDialogs::Answer> AnsweringDialogs::take(DialogKind kind)
{
    // Only the front is looked at, so an answer of another kind stays there and holds back the
    // ones behind it until a question of its kind comes.
    if (m_answers.empty() || m_answers.front().kind != kind)
        return std::nullopt;
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

std::optional<AnsweringDialogs::Answer> AnsweringDialogs::ask(Question question)
{
    auto answer = take(question.kind);
    question.answered = answer.has_value();
    // Logged before the answer is acted on, so questions asked by a modal action come after the
    // dialog that ran it.
    m_questions.push_back(std::move(question));
    return answer;
}

MessageButton AnsweringDialogs::message(const MessageRequest& request)
{
    Question q;
    q.kind = DialogKind::Message;
    q.message = request;
    const auto answer = ask(std::move(q));
    // Checked after ask, so that a one-button box still uses up its scripted answer and is logged.
    if (!request.cancelVisible)
        return MessageButton::Action; // the box's only button
    return answer ? answer->button : MessageButton::Cancel;
}

QString AnsweringDialogs::file(DialogKind kind, const FileRequest& request)
{
    Question q;
    q.kind = kind;
    q.file = request;
    const auto answer = ask(std::move(q));
    // An empty path means either a scripted cancel or no answer; only the logged question's
    // answered flag tells them apart.
    return answer ? answer->path : QString();
}

QString AnsweringDialogs::openFile(const FileRequest& request)
{
    return file(DialogKind::OpenFile, request);
}

QString AnsweringDialogs::chooseSaveFile(const FileRequest& request)
{
    return file(DialogKind::SaveFile, request);
}

QString AnsweringDialogs::folder(const FileRequest& request)
{
    return file(DialogKind::Folder, request);
}

std::optional<Color> AnsweringDialogs::color(const ColorRequest& request)
{
    Question q;
    q.kind = DialogKind::Color;
    q.color = request;
    const auto answer = ask(std::move(q));
    return answer ? answer->color : std::nullopt;
}

void AnsweringDialogs::runModal(QDialog& dialog)
{
    Question q;
    q.kind = DialogKind::Modal;
    q.dialogTitle = dialog.windowTitle();
    const auto answer = ask(std::move(q));
    // Shown (not exec'd), so the script works on visible, laid-out controls without a nested
    // event loop that nobody would end.
    dialog.setModal(true);
    dialog.show();
    // The action finishes before runModal returns, so the caller finds the controls as the action
    // left them.
    if (answer && answer->modal)
        answer->modal(dialog);
    // Without an action, or when it left the dialog open, the dialog is closed here.
    if (dialog.isVisible())
        dialog.close();
}

} // namespace Gui
