#pragma once
// The modal dialogs of the program behind one interface: messages and questions, open, save
// and folder dialogs, and the colour picker. The program asks dialogs(), which is Qt's own
// dialogs (QtDialogs) unless another implementation has been selected; tests select an
// AnsweringDialogs, which answers from a script and records what was asked.
#include "platform/pixels/Picture.h"

#include <QString>
#include <QStringList>

class QDialog;

#include <memory>
#include <optional>

namespace Gui {

// The icons of a message box, numbered as the framework numbers them.
enum class MessageIcon { Note = 0, Caution = 1, Stop = 2, None = -1 };

// The button that closed a message box. Any other way of dismissing it (the Escape key, the
// window's close button) counts as Cancel when the box has a cancel button, and as Action
// when the action button is its only button.
enum class MessageButton { Action, Cancel };

struct MessageRequest {
    QString title;
    QString message;     // the main text
    QString explanation; // the smaller text below it; empty for none
    MessageIcon icon = MessageIcon::Note;
    bool beep = false; // sound the alert before the box shows
    QString actionCaption = QStringLiteral("OK");
    bool cancelVisible = false;
    QString cancelCaption; // empty: the platform's own caption ("Cancel")
};

struct FileRequest {
    QString title;
    // Qt name filters such as "Text files (*.txt)"; empty for any file.
    QStringList nameFilters;
    QString directory;   // the folder to start in; empty for the platform's choice
    QString defaultName; // save dialogs: the proposed file name, such as "untitled.qlr"
    // Save dialogs: the type's suffix (without the dot), added to a typed name that does not
    // already end in it before anyone asks about replacing a file; empty for none.
    QString defaultSuffix;
};

struct ColorRequest {
    QString title;
    Color initial = Black;
};

enum class DialogKind { Message, OpenFile, SaveFile, Folder, Color, Modal };

class Dialogs {
public:
    virtual ~Dialogs();

    // Shows the message box modally and returns the button that closed it.
    virtual MessageButton message(const MessageRequest& request) = 0;
    // The chosen file or folder's absolute path; empty when the user cancelled.
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString folder(const FileRequest& request) = 0;
    // The platform's save dialog alone: the file named as the user typed it, or empty when the
    // user cancelled. It asks nothing about a file that is there already.
    virtual QString chooseSaveFile(const FileRequest& request) = 0;
    // The chosen colour; nothing when the user cancelled.
    virtual std::optional<Color> color(const ColorRequest& request) = 0;
    // Runs one of the program's own dialogs modally; returns once the dialog is hidden (by one
    // of its buttons, the Escape key or its close button). The caller then reads what it needs
    // from the hidden dialog.
    virtual void runModal(QDialog& dialog) = 0;
    // The system's alert sound.
    virtual void beep() = 0;

    // A question: the message with its cancel button shown. True exactly when the action
    // button was pressed.
    bool choice(MessageRequest request);

    // The save dialog: the path of the file to write, or empty when the user cancelled. A
    // typed name that does not end in the request's suffix gets it, whatever other dots it
    // holds. A name that is empty or only the suffix (".qlr") is no file's: a message says so
    // and the dialog shows again. When a file of the resulting name is there, a question asks
    // whether to replace it; "Cancel" shows the dialog again with that name. A read-only file
    // is not asked about: no save replaces it, and its writer says why.
    QString saveFile(FileRequest request);

    // The message that says why a save dialog of request may not take the file path it gave
    // (unusableNameText); nothing when it may.
    static std::optional<MessageRequest> unusableName(const FileRequest& request, const QString& path);
};

// The dialogs the program uses now.
Dialogs& dialogs();
// Selects the dialogs the program uses; null selects Qt's dialogs again.
void setDialogs(std::shared_ptr<Dialogs> replacement);
std::shared_ptr<Dialogs> currentDialogs();

// Selects dialogs for the lifetime of the object, then the ones selected before.
class ScopedDialogs {
public:
    explicit ScopedDialogs(std::shared_ptr<Dialogs> replacement);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    std::shared_ptr<Dialogs> m_previous;
};

} // namespace Gui
